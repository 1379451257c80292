// zelkova-fake-modem-manager: a pretend ModemManager on the bus that
// DBUS_SYSTEM_BUS_ADDRESS names, driven by commands on standard input, one a
// line, each answered on standard output by "ok [path]" or "error <why>":
//
//   modem [novoice]                 a new modem (with the Voice interface)
//   voice <modem>                   its Voice interface appears
//   remove-modem <modem>
//   call <modem> in|out <state> [number]
//   ring <number>                   an incoming call ringing on the first
//                                   modem (made when there is none)
//   dial <number>                   an outgoing call dialling on it
//   state <call> <state>            state: a number or UNKNOWN, DIALING,
//                                   RINGING_OUT, RINGING_IN, ACTIVE, HELD,
//                                   WAITING, TERMINATED
//   number <call> <number>
//   delete <call>
//   stop / start                    give the service name up / take it again
//   quit
//
// "." stands for the last modem or call made. A number is the rest of the
// line; \n, \t, \\ and \uXXXX in it stand for those characters. Methods that
// act on calls, whoever calls them, are reported as "acting <path> <method>",
// every other method as "asked <path> <method>".
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusError>
#include <QSocketNotifier>
#include <cstdio>

#include "fake_modem_manager.h"

namespace {

using namespace zelkova::fakes;

const char* const kStateNames[] = {"UNKNOWN", "DIALING", "RINGING_OUT", "RINGING_IN",
                                   "ACTIVE",  "HELD",    "WAITING",     "TERMINATED"};

int ParseState(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  if (ok) return value;
  for (int i = 0; i < int(std::size(kStateNames)); ++i) {
    if (text.compare(QLatin1String(kStateNames[i]), Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

QString Unescape(QStringView text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'\\' || i + 1 == text.size()) {
      out.append(text[i]);
      continue;
    }
    const QChar next = text[++i];
    if (next == u'n') {
      out.append(u'\n');
    } else if (next == u't') {
      out.append(u'\t');
    } else if (next == u'u' && i + 4 < text.size()) {
      bool ok = false;
      const ushort unit = text.mid(i + 1, 4).toUShort(&ok, 16);
      if (ok) {
        out.append(QChar(unit));
        i += 4;
      } else {
        out.append(u"\\u");
      }
    } else {
      out.append(next);
    }
  }
  return out;
}

class Driver {
 public:
  explicit Driver(FakeModemManager& mm) : mm_(mm) {
    mm_.onActingCall = [this](const QString& path, const QString& member) {
      Say(QStringLiteral("acting %1 %2").arg(path, member));
    };
    mm_.onQuestion = [](const QString& path, const QString& member) {
      Say(QStringLiteral("asked %1 %2").arg(path, member));
    };
  }

  void Run(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'#')) return;
    const QString verb = trimmed.section(u' ', 0, 0);
    auto word = [&](int i) { return trimmed.section(u' ', i, i, QString::SectionSkipEmpty); };
    // The number keeps its own spacing: it starts after the verb, `fixed`
    // more words and one space.
    auto rest = [&](int fixed) {
      qsizetype at = 0;
      int seen = 0;
      while (at < line.size() && seen <= fixed) {
        while (at < line.size() && line[at] == u' ') ++at;
        while (at < line.size() && line[at] != u' ') ++at;
        ++seen;
      }
      if (at < line.size()) ++at;  // the one space before the number
      QString text = line.mid(at);
      if (text.endsWith(u'\r')) text.chop(1);
      return Unescape(text);
    };
    if (verb == QLatin1String("modem")) {
      Ok(lastModem_ = mm_.AddModem(word(1) != QLatin1String("novoice")));
    } else if (verb == QLatin1String("voice")) {
      mm_.AddVoice(Modem(word(1)));
      Ok();
    } else if (verb == QLatin1String("remove-modem")) {
      mm_.RemoveModem(Modem(word(1)));
      Ok();
    } else if (verb == QLatin1String("call")) {
      const QString direction = word(2);
      const int state = ParseState(word(3));
      if ((direction != QLatin1String("in") && direction != QLatin1String("out")) || state < 0) {
        return Error(QStringLiteral("usage: call <modem> in|out <state> [number]"));
      }
      MadeCall(mm_.AddCall(Modem(word(1)), direction == QLatin1String("in") ? kIncoming : kOutgoing,
                           state, rest(3)));
    } else if (verb == QLatin1String("ring") || verb == QLatin1String("dial")) {
      if (mm_.Modems().isEmpty()) lastModem_ = mm_.AddModem();
      const bool in = verb == QLatin1String("ring");
      MadeCall(mm_.AddCall(mm_.Modems().first(), in ? kIncoming : kOutgoing,
                           in ? kCallRingingIn : kCallDialing, rest(0)));
    } else if (verb == QLatin1String("state")) {
      const int state = ParseState(word(2));
      if (state < 0) return Error(QStringLiteral("unknown state ") + word(2));
      Done(mm_.SetCallState(CallPath(word(1)), state));
    } else if (verb == QLatin1String("number")) {
      Done(mm_.SetCallNumber(CallPath(word(1)), rest(1)));
    } else if (verb == QLatin1String("delete")) {
      Done(mm_.DeleteCall(CallPath(word(1))));
    } else if (verb == QLatin1String("stop")) {
      mm_.Stop();
      Ok();
    } else if (verb == QLatin1String("start")) {
      Done(mm_.Start());
    } else if (verb == QLatin1String("quit")) {
      Ok();
      QCoreApplication::quit();
    } else {
      Error(QStringLiteral("unknown command ") + verb);
    }
  }

 private:
  QString Modem(const QString& name) const { return name == u'.' ? lastModem_ : name; }
  QString CallPath(const QString& name) const { return name == u'.' ? lastCall_ : name; }
  void MadeCall(const QString& path) {
    if (path.isEmpty()) return Error(QStringLiteral("no such modem with the Voice interface"));
    Ok(lastCall_ = path);
  }
  void Done(bool ok) { ok ? Ok() : Error(QStringLiteral("no such object, or the name is taken")); }
  void Ok(const QString& path = {}) { Say(path.isEmpty() ? QStringLiteral("ok") : "ok " + path); }
  void Error(const QString& why) { Say("error " + why); }
  static void Say(const QString& text) {
    std::fputs(qPrintable(text + u'\n'), stdout);
    std::fflush(stdout);
  }

  FakeModemManager& mm_;
  QString lastModem_;
  QString lastCall_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) {
    std::fprintf(stderr, "zelkova-fake-modem-manager: no bus at DBUS_SYSTEM_BUS_ADDRESS (%s)\n",
                 qPrintable(bus.lastError().message()));
    return 2;
  }
  FakeModemManager mm(bus);
  if (!mm.Start()) {
    std::fprintf(stderr, "zelkova-fake-modem-manager: org.freedesktop.ModemManager1 is taken\n");
    return 2;
  }
  Driver driver(mm);
  std::puts("ready");
  std::fflush(stdout);

  QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
  QByteArray pending;
  QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {  // the driver went away: so do we
      notifier.setEnabled(false);
      QCoreApplication::quit();
      return;
    }
    pending.append(buffer, n);
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const QString line = QString::fromUtf8(pending.left(end));
      pending.remove(0, end + 1);
      driver.Run(line);
    }
  });
  return QCoreApplication::exec();
}
