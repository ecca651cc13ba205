/*
 * Guides the user through making a setup, or adding one table to a setup that exists, and then
 * offers to link the fields. A sequence object gathers one request step by step: the source, the
 * destination, the host's consent and the structure. The first step that answers false ends the
 * chain. SetupNew asks for both sides and gives the setup its temporary name before its window is
 * loaded, while InsertTable asks for one side and refreshes a window that is already open. Both
 * end in the same offer of links, which asks the sequence what was added.
 */
#include "main/editor/new_setup.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>

#include "main/dialogs/choice_window.h"
#include "main/dialogs/file_selection.h"
#include "main/dialogs/lists.h"
#include "main/dialogs/table_structure.h"
#include "main/editor/linking.h"
#include "main/editor/mapping_window.h"
#include "main/editor/saved_setups.h"
#include "main/library/aliases.h"
#include "main/library/links.h"
#include "main/library/setup_changes.h"
#include "main/tables/structure/request.h"
#include "main/tables/table/same_table.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using Purpose = TablePrompt::Purpose;
using Sides = StructureRequest::Sides;
using Transfer = StructureRequest::Transfer;

// Counts characters, not parts of the version: "12.34.56" would be stored as "12.34".
constexpr size_t kVersionLength = 5;

NewSetupTable ForHost(const StructureTable& side) {
  return {side.table.location.database, side.table.location.name, side.table.driver_name};
}

// Gathers what the Table Structure dialog needs, which then writes the rows. Each step answers
// false when the user or the host has called it off.
class TableSequence {
 public:
  // The sides decide which steps Run takes: both for a new setup, a single one for an Insert. The
  // desk and the tables are held by reference and must outlive the sequence.
  TableSequence(Desk& desk, OpenTables& tables, const std::string& setup_id, bool importing,
                Sides sides)
      : desk_(desk),
        tables_(tables),
        importing_(importing),
        request_{.setup_id = setup_id,
                 .transfer = importing ? Transfer::kImport : Transfer::kExport,
                 .mode = sides,
                 .first_time = true} {}

  // The order matters, because each step reads what the ones before it put into the request: the
  // destination is compared with the source, and the host sees both. When a table is added to the
  // destinations, the source is looked up instead of asked for. When one is added to the sources,
  // the destination stays empty, and the host is shown it that way.
  bool Run() {
    return (request_.mode == Sides::kDestination ? TakePrimarySource() : ChooseSource()) &&
           (request_.mode == Sides::kSource || ChooseDestination()) && AskHost() &&
           DefineStructure();
  }

  // The table that an Insert added, on the side it was added to; none for a new setup.
  std::optional<std::string> InsertedTableId() const {
    // The id was given by Identify, so this has a meaning after Run has succeeded.
    switch (request_.mode) {
      case Sides::kSource:
        return request_.source.table_id;
      case Sides::kDestination:
        return request_.destination.table_id;
      default:
        return std::nullopt;
    }
  }

  // For a new setup this answers the destination, which says nothing there; ask InsertedTableId
  // first, as OfferToLinkAll does.
  Side InsertedSide() const {
    return request_.mode == Sides::kSource ? Side::kSource : Side::kDestination;
  }

  // True when an export takes its structure from its own source, either by the user's answer or by
  // picking that same table as the base. ChooseBase does not run for an import, which leaves the
  // base empty.
  bool DestinationCopiesSource() const {
    return request_.base && IsSameTable(request_.base->location, request_.source.table.location);
  }

 private:
  // Asks the user nothing and answers true, so that it fits into the chain of Run. It needs a
  // setup whose header is stored already, which InsertTable checks beforehand.
  bool TakePrimarySource() {
    const Library& library = tables_.library();
    const SetupRow setup = library.tblSetupHeader.Get({{&SetupRow::setup_id, request_.setup_id}});
    request_.source =
        AsRequested(library.tblTables.Get({{&TableRow::table_id, setup.source_table_id}}));
    return true;
  }

  bool ChooseSource() {
    if (!Choose(request_.source, {.purpose = Purpose::kSource, .importing = importing_})) {
      return false;
    }
    // This has to come before the destination is chosen, since the alias settled here is the one
    // that the destination's alias is checked against.
    Identify(request_.source);
    return true;
  }

  bool ChooseDestination() {
    StructureTable& destination = request_.destination;
    const TableLocation& source = request_.source.table.location;
    if (!Choose(destination,
                {.purpose = Purpose::kDestination, .importing = importing_, .source = source})) {
      return false;
    }
    // An import may name its own source as the destination when that table exists already, but not
    // when it is to be created. An export may never do so.
    if ((!importing_ || destination.table.create) &&
        IsSameTable(destination.table.location, source)) {
      desk_.user.ShowMessage("You may not export a file to itself.", Icon::kExclamation);
      return false;
    }
    // An import has no base to choose. For an export the question comes after the check above, so
    // the user is not asked about the structure of a destination that is refused.
    if (!importing_ && !ChooseBase()) return false;

    // The destination's own alias serves both as the wish and as the default, with the source's as
    // the one to avoid. No answer counts as a cancel and ends the sequence.
    const auto alias = UniqueTableAlias(tables_.library(), {.setup_id = request_.setup_id,
                                                            .wanted = destination.alias,
                                                            .default_alias = destination.alias,
                                                            .other_alias = request_.source.alias});
    if (!alias) return false;
    destination.alias = *alias;
    Identify(destination);
    return true;
  }

  // The dictionary, where it is in force, holds the tables that are imported into or exported from.
  bool Choose(StructureTable& side, const TablePrompt& prompt) {
    // The dictionary serves the destination of an import and the source of an export, which is
    // what comparing the two flags says. An import with the dictionary on gives true == true for
    // its destination, and false == true for its source, which is therefore picked with
    // GetdbTable.
    const bool is_destination = prompt.purpose == Purpose::kDestination;
    if (desk_.settings.gDictionaryOn && is_destination == importing_) {
      const auto choice = ChooseDictionaryTable(desk_, tables_, importing_);
      if (!choice) return false;
      side = {
          .table = choice->table, .alias = choice->alias, .dict_table_id = choice->dict_table_id};
    } else {
      const auto table =
          GetdbTable(desk_, tables_, {.create = is_destination && !importing_}, prompt);
      if (!table) return false;
      side = {.table = *table};
    }
    // A table picked without the dictionary arrives here with no alias at all, and so goes by the
    // name of its location.
    if (side.alias.empty()) side.alias = side.table.location.name;
    return true;
  }

  // A destination that exists is its own base, without a question. Otherwise the user takes the
  // source's structure or picks another table for it. Cancelling either window leaves the base
  // empty, which is what the answer is read from.
  bool ChooseBase() {
    if (request_.destination.table.existing_destination) {
      request_.base = request_.destination.table;
    } else if (const auto choice = ChoiceWindow::qvChoice(desk_).AskDestinationStructure()) {
      request_.base = *choice == ChoiceWindow::Structure::kOfSource
                          ? request_.source.table
                          : GetdbTable(desk_, tables_, {}, {.purpose = Purpose::kDestinationBase});
    }
    return request_.base.has_value();
  }

  // The id is made first because the alias is asked for on its behalf. Both must be set before the
  // host is asked and the structure is shown.
  void Identify(StructureTable& side) {
    side.table_id = tables_.library().NewTableId();
    side.alias = GetTableAlias(tables_.library(), request_.setup_id, side.table_id, side.alias);
  }

  // The host has its say before the Table Structure dialog opens, so a refusal comes while no rows
  // have been written for the tables.
  bool AskHost() {
    return desk_.host.EventNewTransferSetup(
        {.id = request_.setup_id, .transfer_type = importing_ ? "I" : "E"},
        ForHost(request_.source), ForHost(request_.destination));
  }

  // An export shows its destination; first the source, though, if only the user can tell its
  // fields.
  bool DefineStructure() {
    // Each showing marks one side as the master in the shared request before the dialog reads it.
    // Where two showings follow each other, the second replaces the first one's mark.
    const auto show = [&](Side side) {
      request_.master = side;
      return TblStructureActivate(desk_, tables_, request_);
    };
    if (request_.mode == Sides::kDestination) return show(Side::kDestination);
    if (request_.mode == Sides::kSource || importing_) return show(Side::kSource);
    // Reached only by a new export. With a source outside the engine, the source is shown first
    // and then the destination; cancelling the first showing skips the second.
    if (!request_.source.table.location.kind().in_engine && !show(Side::kSource)) {
      return false;
    }
    return show(Side::kDestination);
  }

  Desk& desk_;
  OpenTables& tables_;
  const bool importing_;
  StructureRequest request_;
};

// None when cancelled.
std::optional<bool> IsToImport(Desk& desk) {
  // A dictionary that is in force and limited to one direction settles the matter without a
  // question: "I" is an import, and any value other than "I" or "B" an export. With "B", or
  // without the dictionary, the user is asked.
  const Settings& settings = desk.settings;
  if (settings.gDictionaryOn && settings.gDictDirections != "B") {
    return settings.gDictDirections == "I";
  }
  const auto direction = ChoiceWindow::qvChoice(desk).AskDirection();
  if (!direction) return std::nullopt;
  return *direction == ChoiceWindow::Direction::kImport;
}

// Goes by the mapping windows that are loaded, not by the library. With SETUP1 and setup3 open the
// answer is SETUP2, since case is ignored. The loop ends because the open windows are finite in
// number.
std::string UnusedName(const Desk& desk) {
  const auto windows = desk.forms.Loaded<MappingWindow>();
  for (int number = 1;; ++number) {
    const std::string name = fmt::format("SETUP{}", number);
    const auto has_it = [&](const MappingWindow* window) {
      return EqualsNoCase(window->setup().setup_name, name);
    };
    if (std::ranges::none_of(windows, has_it)) return name;
  }
}

// It takes the place of an unsaved setup that was left behind under the same name.
void CompleteHeader(Desk& desk, Library& library, const std::string& setup_id) {
  NameNewSetup(library, setup_id, UnusedName(desk), Left(desk.settings.gVersion, kVersionLength));
}

// Only branches are compared, as they stand for tables. False means that the list does not show
// the table, and the selection is then left as it was.
bool SelectTable(ui::Outline& list, const std::string& table_id) {
  for (const ui::Outline::Entry& entry : list.Entries()) {
    if (entry.is_branch() && entry.data == table_id) {
      list.Select(entry.index);
      return true;
    }
  }
  return false;
}

// Links that are there already are never changed without a question. After an Insert the offer is
// for the table just added, which is the one the user means; a new setup has one of each.
void OfferToLinkAll(MappingWindow& window, const TableSequence& sequence) {
  ui::Outline& sources = window.list(Side::kSource);
  ui::Outline& destinations = window.list(Side::kDestination);
  if (sources.empty() || destinations.empty()) return;
  sources.Select(0);
  destinations.Select(0);
  // For an Insert, the first entry selected above is replaced by the new table on its own side,
  // while the other side keeps its first entry.
  if (const auto inserted = sequence.InsertedTableId()) {
    const bool into_source = sequence.InsertedSide() == Side::kSource;
    if (!SelectTable(into_source ? sources : destinations, *inserted)) return;
    // A second source is reached only through a look-up relation, which the user sets first.
    const auto source = sources.Selected();
    if (into_source && (!source || !IsReached(window.editor.library, window.TableOf(*source)))) {
      return;
    }
  }
  // The question is dropped only if the destination was built from the source and no link exists
  // yet, so nothing of the user's can be changed unasked.
  LinkIt(window, {.target = destinations.Selected(),
                  .silent = sequence.DestinationCopiesSource() && window.grid().links().empty()});
  window.Focus(Side::kSource);
}

}  // namespace

void SetupNew(Editor& editor) {
  Desk& desk = editor.desk;
  desk.UnloadBlankForms();
  const std::optional<bool> importing = IsToImport(desk);
  if (!importing) return;

  const std::string setup_id = editor.library.NewSetupId();
  TableSequence sequence(desk, editor.tables, setup_id, *importing, Sides::kBoth);
  // What EditingSetup returns is held until this statement ends, which covers the whole of Run,
  // and is let go before the setup is looked up below.
  if (const auto edited = desk.EditingSetup(setup_id); !sequence.Run()) return;
  // The id was reserved before any row existed. The rows come from the structure dialog, so this
  // makes sure that they are there before a name is given and a window loaded.
  if (!editor.library.FindSetup(setup_id)) {
    return desk.user.ShowMessage(fmt::format("Proc: qvSetupNew. Setupid '{}' not set.", setup_id),
                                 Icon::kExclamation, "Error");
  }
  desk.services.Step("SetupNew", [&] { CompleteHeader(desk, editor.library, setup_id); });
  OfferToLinkAll(SetupLoad(editor, setup_id, "Loading Field Mappings..."), sequence);
}

// The direction comes from the stored setup instead of a question, so a table that is added always
// follows the setup it joins.
void InsertTable(MappingWindow& window, Side side) {
  Desk& desk = window.desk;
  const SetupRow setup = window.setup();
  if (!window.editor.library.FindSetup(setup.setup_id)) {
    return desk.user.ShowMessage(
        fmt::format("Setupid '{} not found in qvSetupNew.", setup.setup_id), Icon::kExclamation,
        "Error");
  }
  TableSequence sequence(desk, window.editor.tables, setup.setup_id, !setup.IsExport(),
                         side == Side::kSource ? Sides::kSource : Sides::kDestination);
  if (!sequence.Run()) return;
  // The lists must show the new table before the offer is made, because SelectTable looks for it
  // there and the offer is dropped when it is not found.
  window.Refresh();
  OfferToLinkAll(window, sequence);
}

}  // namespace qv
