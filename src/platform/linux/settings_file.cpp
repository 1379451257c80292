/*
 * Reads the settings text into a RegistryTree and writes a tree back in the same syntax.
 * ParseSettingsFile goes through the bytes line by line, remembers the key opened by the last
 * [key] line and hands each value line to ReadValueLine, which moves a Cursor over the name, '='
 * and value. The first bad line ends the parse with its number and reason, and no partial tree is
 * returned. FormatSettingsFile quotes through AppendQuoted, whose escapes must stay ones that
 * ReadQuoted understands.
 */
#include "platform/linux/settings_file.h"

#include <QList>
#include <QStringDecoder>

namespace zelkova::platform {

namespace {

constexpr QStringView kDwordPrefix = u"dword:";

struct Cursor {
  QStringView text;
  qsizetype pos = 0;

  bool AtEnd() const { return pos >= text.size(); }
  // Past the end this is a null QChar, which matches no character the parser looks for, so callers
  // need no bounds check of their own.
  QChar Peek() const { return AtEnd() ? QChar() : text[pos]; }
  void SkipSpaces() {
    while (!AtEnd() && (text[pos] == u' ' || text[pos] == u'\t')) ++pos;
  }
};

int HexDigit(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  return -1;
}

// Reads a quoted string starting at the cursor's '"'; on failure `error`
// says why.
std::optional<QString> ReadQuoted(Cursor& c, QString& error) {
  if (c.Peek() != u'"') {
    error = QStringLiteral("expected a quoted name or text");
    return std::nullopt;
  }
  ++c.pos;
  QString out;
  while (!c.AtEnd()) {
    // The cursor passes a character before it is examined, so on success it stands just after the
    // closing quote, where the caller goes on.
    const QChar ch = c.text[c.pos++];
    if (ch == u'"') return out;
    if (ch != u'\\') {
      out += ch;
      continue;
    }
    if (c.AtEnd()) break;
    const QChar esc = c.text[c.pos++];
    switch (esc.unicode()) {
      case u'\\':
      case u'"':
        out += esc;
        break;
      case u'n':
        out += u'\n';
        break;
      case u'r':
        out += u'\r';
        break;
      case u't':
        out += u'\t';
        break;
      case u'u': {
        int code = 0;
        for (int i = 0; i < 4; ++i) {
          const int d = c.AtEnd() ? -1 : HexDigit(c.text[c.pos++]);
          if (d < 0) {
            error = QStringLiteral("\\u needs four hex digits");
            return std::nullopt;
          }
          code = code * 16 + d;
        }
        if (code == 0) {
          error = QStringLiteral("\\u0000 cannot be stored");
          return std::nullopt;
        }
        // One escape is one UTF-16 unit, so a lone surrogate escaped by AppendQuoted comes back
        // unchanged.
        out += QChar(char16_t(code));
        break;
      }
      default:
        error = QStringLiteral("unknown escape \\%1").arg(esc);
        return std::nullopt;
    }
  }
  error = QStringLiteral("unterminated string");
  return std::nullopt;
}

std::optional<quint32> ReadDword(Cursor& c, QString& error) {
  quint32 value = 0;
  int digits = 0;
  for (int d; (d = HexDigit(c.Peek())) >= 0; ++c.pos) {
    // A ninth digit stops the loop before it is added, so value never overflows its 32 bits; the
    // count of 9 then gives the error. 1F gives 1 * 16 + 15 = 31.
    if (++digits > 8) break;
    value = value * 16 + quint32(d);
  }
  if (digits == 0 || digits > 8) {
    error = QStringLiteral("dword: needs 1 to 8 hex digits");
    return std::nullopt;
  }
  return value;
}

std::optional<RegistryValue> ReadValueLine(QStringView line, QString& error) {
  Cursor c{line};
  RegistryValue value;
  auto name = ReadQuoted(c, error);
  if (!name) return std::nullopt;
  value.name = *name;
  c.SkipSpaces();
  if (c.Peek() != u'=') {
    error = QStringLiteral("expected '=' after the value name");
    return std::nullopt;
  }
  ++c.pos;
  c.SkipSpaces();
  if (c.text.mid(c.pos).startsWith(kDwordPrefix, Qt::CaseInsensitive)) {
    c.pos += kDwordPrefix.size();
    auto dword = ReadDword(c, error);
    if (!dword) return std::nullopt;
    value.type = ValueType::Dword;
    value.dword = *dword;
  } else if (c.Peek() == u'"') {
    auto text = ReadQuoted(c, error);
    if (!text) return std::nullopt;
    value.type = ValueType::String;
    value.text = *text;
  } else {
    error = QStringLiteral("expected dword:<hex> or \"text\" after '='");
    return std::nullopt;
  }
  c.SkipSpaces();
  // A comment after a value is refused too: ';' starts one only at the beginning of a line.
  if (!c.AtEnd()) {
    error = QStringLiteral("unexpected text after the value");
    return std::nullopt;
  }
  return value;
}

// A surrogate pair is written as itself; only unpaired halves are escaped.
bool IsPairedSurrogate(const QString& text, qsizetype i) {
  // In high, high, low only the first unit is unpaired and gets escaped.
  if (text[i].isHighSurrogate()) return i + 1 < text.size() && text[i + 1].isLowSurrogate();
  if (text[i].isLowSurrogate()) return i > 0 && text[i - 1].isHighSurrogate();
  return false;
}

void AppendQuoted(QString& out, const QString& text) {
  out += u'"';
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    switch (ch.unicode()) {
      case u'\\':
        out += QStringLiteral("\\\\");
        break;
      case u'"':
        out += QStringLiteral("\\\"");
        break;
      case u'\n':
        out += QStringLiteral("\\n");
        break;
      case u'\r':
        out += QStringLiteral("\\r");
        break;
      case u'\t':
        out += QStringLiteral("\\t");
        break;
      default:
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F ||
            (ch.isSurrogate() && !IsPairedSurrogate(text, i))) {
          // A lone surrogate would not survive UTF-8; escaped, every unit does.
          out += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QChar(u'0'));
        } else {
          out += ch;
        }
    }
  }
  out += u'"';
}

}  // namespace

std::optional<RegistryTree> ParseSettingsFile(const QByteArray& bytes, SettingsFileError* error) {
  RegistryTree tree;
  // Points at the key opened last; null until the first [key] line, which is how a value without a
  // key is noticed.
  RegistryKey* current = nullptr;
  QByteArrayView rest(bytes);
  // Only the start of the file may carry a byte order mark. ConvertInitialBom below keeps one at a
  // later line's start in the text, where it fails as an unknown line.
  if (rest.startsWith("\xEF\xBB\xBF")) rest = rest.sliced(3);
  const auto fail = [&](int line, QString reason) -> std::optional<RegistryTree> {
    if (error) *error = {line, std::move(reason)};
    return std::nullopt;
  };

  int lineNo = 0;
  while (!rest.isEmpty()) {
    ++lineNo;
    qsizetype end = rest.indexOf('\n');
    QByteArrayView raw = end < 0 ? rest : rest.first(end);
    // Without a final newline the remaining bytes are the last line, and rest becomes empty, which
    // ends the loop.
    rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
    if (raw.endsWith('\r')) raw.chop(1);

    // Stateless makes a UTF-8 sequence cut off at the end of the line an error instead of leaving
    // it pending.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = decoder.decode(raw);
    if (decoder.hasError()) return fail(lineNo, QStringLiteral("not UTF-8 text"));
    for (QChar ch : decoded) {
      if (ch.unicode() < 0x20 && ch != u'\t') {
        return fail(lineNo, QStringLiteral("control character U+%1 (not a UTF-8 text file?)")
                                .arg(ch.unicode(), 4, 16, QChar(u'0')));
      }
    }
    const QStringView line = QStringView(decoded).trimmed();
    if (line.isEmpty() || line.startsWith(u';')) continue;

    if (line.startsWith(u'[')) {
      if (!line.endsWith(u']'))
        return fail(lineNo, QStringLiteral("a [key] line must end with ']'"));
      const QStringView path = line.mid(1, line.size() - 2);
      if (path.startsWith(u'-')) {
        return fail(lineNo, QStringLiteral("deleting keys with [-key] is not supported"));
      }
      current = tree.CreateKey(path);
      if (!current) return fail(lineNo, QStringLiteral("empty key name"));
      continue;
    }
    if (!line.startsWith(u'"')) {
      return fail(lineNo, QStringLiteral("expected [key] or \"name\"=value"));
    }
    if (!current) return fail(lineNo, QStringLiteral("value before the first [key]"));
    QString reason;
    std::optional<RegistryValue> value = ReadValueLine(line, reason);
    if (!value) return fail(lineNo, reason);
    current->SetValue(std::move(*value));
  }
  return tree;
}

QByteArray FormatSettingsFile(const RegistryTree& tree) {
  QString out = QStringLiteral(
      "; Zelkova settings of this user: [key], then \"name\"=dword:<hex> or \"name\"=\"text\".\n"
      "; Zelkova rewrites this file when it saves; edit it while Zelkova is not running.\n");
  for (const RegistryKey& key : tree.keys()) {
    // "[-key]" would read as a deletion; a leading '\' is dropped on reading.
    const QLatin1StringView lead(key.path.startsWith(u'-') ? "\\" : "");
    out += QStringLiteral("\n[%1%2]\n").arg(lead, key.path);
    for (const RegistryValue& v : key.values) {
      AppendQuoted(out, v.name);
      out += u'=';
      if (v.type == ValueType::Dword) {
        // Padded to eight digits, so 31 is written as 0000001f; ReadDword takes either letter
        // case.
        out += QStringLiteral("dword:%1").arg(v.dword, 8, 16, QChar(u'0'));
      } else {
        AppendQuoted(out, v.text);
      }
      out += u'\n';
    }
  }
  return out.toUtf8();
}

}  // namespace zelkova::platform
