// What the editor's windows and commands share. The main window owns the one instance.

#pragma once

#include <optional>
#include <string>

#include <QMainWindow>
#include <QPointer>

#include "main/dialogs/desk.h"
#include "main/editor/menus.h"
#include "main/library/library.h"
#include "main/library/rows.h"
#include "main/runtime/runtime.h"
#include "main/tables/opening/open_tables.h"
#include "platform/forms/form.h"

namespace qv {

class MappingWindow;

// It names a field by its alias, because deleting a field gives its number to the next.
struct ClipboardKey {
  bool is_source_field = false;
  std::string setup_id;
  std::string table_id;
  std::string field_alias;
};

struct Editor {
  Editor(Desk& desk, OpenTables& tables, Runtime& runtime, QMainWindow& bars)
      : desk(desk),
        tables(tables),
        library(tables.library()),
        runtime(runtime),
        menus(*this, bars) {}

  // The active Field Mapping window; null when there is none.
  MappingWindow* gSetupForm() const;
  // Set by a Field Mapping window when it becomes active, and cleared when it goes.
  QPointer<ui::Form> setup_form;

  Desk& desk;
  OpenTables& tables;  // where the setups' tables are opened, browsed and verified
  Library& library;    // the setups that the editor's windows show and change: the tables' own
  Runtime& runtime;
  Menus menus;
  std::optional<ClipboardKey> gFieldClipboard;
};

}  // namespace qv
