// A D-Bus service played by the test itself: a virtual object on its own
// connection to the test's private session bus, answering from a thread of
// its own so that the code under test may wait for it.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QThread>
#include <functional>

namespace zelkova::testing {

class FakeDBusService : public QDBusVirtualObject {
 public:
  // Answers a call; returns the reply's arguments, or an error name in
  // `error` to answer with that error.
  using Handler = std::function<QVariantList(const QDBusMessage& call, QString* error)>;

  // `introspection`: the <interface> elements the object reports.
  FakeDBusService(QString service, QString path, QString introspection, Handler handler);
  ~FakeDBusService() override;

  // False when the name could not be taken (no bus).
  bool Started() const { return started_; }
  // Every call received so far, in order, except introspection.
  QList<QDBusMessage> Calls() const;
  // Waits (running the caller's event loop) until `count` calls have come;
  // false when 5 s pass first.
  bool WaitForCalls(int count) const;
  // Emits a signal from the object.
  void Emit(const QString& interface, const QString& name, const QVariantList& arguments);

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  QString service_;
  QString path_;
  QString introspection_;
  Handler handler_;
  QString connectionName_;
  QThread thread_;
  bool started_ = false;
  mutable QMutex mutex_;
  QList<QDBusMessage> calls_;
};

// Runs the caller's event loop until `done` holds; false when `ms` pass
// first.
bool WaitUntil(const std::function<bool()>& done, int ms = 5000);

}  // namespace zelkova::testing
