// One copy of a program for each runtime directory. A later copy can call the first to the front.

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/tasks/message_loop.h"
#include "platform/tasks/switchboard.h"
#include "platform/tasks/task_directory.h"

namespace qv {

class SingleInstance {
 public:
  // The first copy keeps its place until the object goes or its process ends, however it ends.
  // Throws when there is no runtime directory.
  explicit SingleInstance(std::string program);

  bool another_is_running() const { return service_ == nullptr; }

  // For a later copy. It does not wait for the first, which may be busy or just ending.
  void ActivateFirst() const;

  // For the first copy: when the descriptor is readable, Dispatch calls `on_activate`.
  int descriptor() const { return loop_.descriptor(); }
  void Dispatch() { loop_.Dispatch(); }
  std::function<void()> on_activate;

 private:
  void PostActivation(const Transaction& call);

  std::string program_;
  TaskDirectory directory_;
  MessageLoop loop_;
  Switchboard switchboard_;
  std::unique_ptr<Switchboard::Service> service_;
};

}  // namespace qv
