/*
 * Keeps one action and handler per command number and sends triggered actions and queued requests
 * through Run, which checks IsEnabled first. Entries appear when Action or Add first names a
 * command, so an action can be put into a menu before its handler exists.
 */
#include "shell/command_registry.h"

#include <QAction>

#include "resources/string_table.h"

namespace zelkova {

namespace {

// The menu text wins: 40046 gives "最小化", not the string table's "还原对话框".
QString CommandText(int command) {
  const QStringView menu = MenuText(command);
  return menu.isNull() ? LoadResString(command) : menu.toString();
}

}  // namespace

CommandRegistry::CommandRegistry(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("commandRegistry"));
}

CommandRegistry::~CommandRegistry() = default;

QAction* CommandRegistry::Action(int command) {
  Entry& entry = entries_[command];
  if (!entry.action) {
    entry.action = new QAction(CommandText(command), this);
    entry.action->setObjectName(QStringLiteral("command%1").arg(command));
    entry.action->setData(command);
    // A disabled action never triggers, whether a menu, a key or code asks.
    connect(entry.action, &QAction::triggered, this, [this, command] { Run(command); });
  }
  return entry.action;
}

QAction* CommandRegistry::Add(int command, Handler handler) {
  QAction* action = Action(command);
  // Only the handler changes; the action keeps its single connection, so one trigger still runs
  // one handler.
  entries_[command].handler = std::move(handler);
  return action;
}

bool CommandRegistry::Handles(int command) const {
  // find, unlike operator[], adds no entry for a command merely asked about.
  const auto entry = entries_.find(command);
  return entry != entries_.end() && entry->second.handler;
}

bool CommandRegistry::IsEnabled(int command) const {
  return Handles(command) && entries_.at(command).action->isEnabled();
}

std::vector<int> CommandRegistry::Commands() const {
  std::vector<int> commands;
  for (const auto& [command, entry] : entries_) commands.push_back(command);
  return commands;
}

bool CommandRegistry::Run(int command) {
  if (!IsEnabled(command)) return false;
  // A copy: the handler may replace itself while it runs.
  const Handler handler = entries_.at(command).handler;
  return handler();
}

void CommandRegistry::Post(int command) {
  // With this as context, Qt drops the queued call if the registry is destroyed first.
  QMetaObject::invokeMethod(
      this, [this, command] { Run(command); }, Qt::QueuedConnection);
}

}  // namespace zelkova
