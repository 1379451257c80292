// Telephone lines for tests: calls are made up by the test, which sends their
// reports by hand and sees which handles were released.
#pragma once

#include <map>
#include <vector>

#include "platform/telephony.h"

namespace zelkova::platform {

class FakeTelephony : public Telephony {
 public:
  bool Initialize(LineCallback callback) override {
    ++initializeCalls;
    if (available) callback_ = std::move(callback);
    return available;
  }
  int LineCount() const override { return callback_ ? lines : 0; }
  bool GetCallInfo(CallHandle call, LineCallInfo& info) const override {
    ++getCallInfoCalls;
    auto it = calls.find(call);
    if (it == calls.end()) return false;
    info = it->second;
    return true;
  }
  void DeallocateCall(CallHandle call) override {
    deallocated.push_back(call);
    calls.erase(call);
  }
  void Shutdown() override {
    ++shutdownCalls;
    callback_ = nullptr;
  }

  // A new call with `info`; returns its handle.
  CallHandle AddCall(const LineCallInfo& info) {
    calls[nextHandle] = info;
    return nextHandle++;
  }
  // Delivers one report, as a line would; nothing before Initialize or after
  // Shutdown.
  void Report(CallHandle call, LineMessage message, quint32 param1) {
    if (callback_) callback_(call, message, param1);
  }
  bool Initialized() const { return bool(callback_); }

  bool available = true;  // false: a machine without telephony
  int lines = 1;
  std::map<CallHandle, LineCallInfo> calls;
  std::vector<CallHandle> deallocated;
  CallHandle nextHandle = 1;
  int initializeCalls = 0;
  int shutdownCalls = 0;
  mutable int getCallInfoCalls = 0;

 private:
  LineCallback callback_;
};

}  // namespace zelkova::platform
