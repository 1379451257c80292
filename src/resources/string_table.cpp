/*
 * Holds the program's texts in three constant tables and looks them up by number. String and menu
 * lookups share one linear search, while dialog texts need both a dialog and a control number. A
 * number without an entry gives a null view, which the command registry uses to fall back from
 * menu text to string.
 */
#include "resources/string_table.h"

#include <algorithm>
#include <iterator>

namespace zelkova {

namespace {

// Some numbers are also command numbers: 40182 has no row in kMenus, so the command registry takes
// "完成" from here as that action's text. Row order does not matter, as Find compares ids, but a
// repeated id would hide the later row.
constexpr ResEntry kStrings[] = {
    {kStrProductName, u"Zelkova"},
    {kStrDefaultDatabase, u"86.dat"},
    {kStrInputPrompt, u"手机号/区号/身份证/邮编:"},
    {kStrClear, u"清除"},
    {kStrMenu, u"菜单"},
    {kStrOk, u"确定"},
    {kStrCancel, u"取消"},
    {kStrDefaultSkin, u"默认"},
    {kStrNumberLabel, u"来电:"},
    {kStrDescriptionLabel, u"信息:"},
    {kStrCallLogClose, u"关闭"},
    {kStrCallLogFilter, u"筛选"},
    {kStrMissed, u"未接"},
    {kStrReceived, u"已接"},
    {kStrDialled, u"拨出"},
    {kStrToggleWindow, u"还原对话框"},
    {kStrHotkeyColumn, u"热键"},
    {kStrFunctionColumn, u"功能"},
    {kStrNoKey, u"(无)"},
    {kStrCaptureHint, u"按键:设置热键 后退键:取消"},
    {kStrHotkeyHint, u"确认键:改变映射 后退键:取消"},
    {kStrHotkeyDone, u"完成"},
    {kStrHotkeyReset, u"重置"},
    {kStrHotkeysNeedX11, u"热键仅在 X11 会话中有效"},
    {kStrKeysUnusable, u"无法注册的按键: %1"},
    {kStrAddEntry, u"增加"},
    {kStrLengthError, u"长度必须是介于1和20之间!"},
    {kStrErrorCaption, u"错误"},
    {1100, u"确认键"},
    {1101, u"左"},
    {1102, u"上"},
    {1103, u"右"},
    {1104, u"下"},
    {1105, u"0"},
    {1106, u"1"},
    {1107, u"2"},
    {1108, u"3"},
    {1109, u"4"},
    {1110, u"5"},
    {1111, u"6"},
    {1112, u"7"},
    {1113, u"8"},
    {1114, u"9"},
    {1115, u"*"},
    {1116, u"#"},
    {1117, u"Button1"},
    {1118, u"Button2"},
    {1119, u"Button3"},
    {1120, u"Button4"},
    {1121, u"Button5"},
    {1122, u"Button6"},
    {1123, u"Remote1"},
    {1124, u"Remote2"},
    {1125, u"Remote3"},
    {1126, u"Remote4"},
    {1127, u"Remote5"},
    {1128, u"Remote6"},
    {1129, u"Remote7"},
    {kStrKeyVolumeUp, u"加音量"},
    // The volume-down key has always been named like this.
    {kStrKeyVolumeDown, u"增加"},
    {kStrKeyRecord, u"录音键"},
};

// Row order here does not set the order in the popup; the main window lists its commands itself.
constexpr ResEntry kMenus[] = {
    // Menu 102, the main window's "菜单" popup, and its left soft key.
    {40011, u"清除"},
    {40046, u"最小化"},
    {40201, u"增加数据"},
    {40048, u"首选项"},
    {40047, u"热键"},
    {40044, u"皮肤"},
    {40185, u"通话记录"},
    {40010, u"关于"},
    {40008, u"退出"},
    // Menu 114, the hotkey list's context menu.
    {40062, u"取消映射"},
    // Menu 132, the call log's "筛选" popup.
    {40385, u"呼叫"},
    {40468, u"显示号码"},
    {40190, u"全部"},
    {40192, u"未接来电"},
    {40194, u"已接来电"},
    {40196, u"拨出电话"},
};

// Both numbers make up the key: 1132 and 1133 are separate controls of dialog 110 that carry the
// same text.
constexpr DialogEntry kDialogs[] = {
    {108, 0, u"关于"},  // About
    {110, 0, u"皮肤选择"},
    {110, 1132, u"测试"},
    {110, 1133, u"测试"},
    {113, 0, u"选项"},
    {113, 1007, u"开机自动运行"},
    {113, 1008, u"来电时显示归属地"},
    {113, 1009, u"启动时自动隐藏"},
    {113, 1010, u"通话提醒"},
    {113, 1011, u"接通提醒"},
    {131, 0, u"通话记录"},
    {179, 0, u"映射"},
    {179, 1089, u"确认键:改变映射 后退键:取消"},
    {180, 0, u"增加"},
};

QStringView Find(const ResEntry* begin, const ResEntry* end, int id) {
  const auto it = std::find_if(begin, end, [id](const ResEntry& e) { return e.id == id; });
  // The view points into a string literal, so it stays valid after the call.
  return it == end ? QStringView() : QStringView(it->text);
}

}  // namespace

QStringView ResString(int id) { return Find(std::begin(kStrings), std::end(kStrings), id); }

QString SplitAtBars(QStringView text) {
  QString out = text.toString();
  // One unit replaces another, so the length stays: "a|b" becomes three units with a NUL in the
  // middle.
  out.replace(u'|', QChar(u'\0'));
  return out;
}

QString LoadResString(int id) { return SplitAtBars(ResString(id)); }

QStringView MenuText(int command) { return Find(std::begin(kMenus), std::end(kMenus), command); }

QStringView DialogText(int dialog, int control) {
  for (const DialogEntry& e : kDialogs) {
    if (e.dialog == dialog && e.control == control) return QStringView(e.text);
  }
  return {};
}

// Counts come from the arrays themselves, so an added row is included without further change.
ResTables AllResTables() {
  return {kStrings, int(std::size(kStrings)), kMenus, int(std::size(kMenus)),
          kDialogs, int(std::size(kDialogs))};
}

}  // namespace zelkova
