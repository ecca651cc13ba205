/*
 * Turns a drag between or within the two lists, or the menu's equivalent, into a link, a table
 * relationship or a copied field. LinkIt sorts out which is meant and puts the source entry first;
 * Link and Relate then check the pair, ask where something would be replaced or shared, and change
 * the library. Tables are linked by matching field names, fields one to one. A source field holds
 * a single link in its own row, while a destination field may be fed by several. The window is
 * refreshed at the end, because the checks for the next link read the grid's rows.
 */
#include "main/editor/linking.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "main/dialogs/relationships.h"
#include "main/editor/field_clipboard.h"
#include "main/editor/mapping_window.h"
#include "main/library/links.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using Entry = ui::Outline::Entry;

// The error window tells these numbers.
enum Stage { kLinkingTables = 4, kLinkingFields = 6, kRelating = 7 };

// Handles a drop that hit no entry. An empty list gets a hint to define a table first; otherwise
// only a source field dropped in its own list has an effect, the offer to copy it.
void DropBelowLastEntry(MappingWindow& window, const LinkGesture& gesture, const Entry& dragged) {
  User& user = window.desk.user;
  if (window.list(gesture.onto).empty()) {
    return user.ShowMessage(gesture.onto == Side::kSource
                                ? "You must define at least one source table before linking."
                                : "You must define at least one destination table before linking.",
                            Icon::kInformation);
  }
  if (gesture.from != Side::kSource || gesture.onto != Side::kSource || dragged.is_branch()) return;
  if (user.Confirm(fmt::format("Make a copy of field '{}'?", Upper(dragged.text)))) {
    PasteField(window, window.FieldOf(Side::kSource, dragged));
  }
}

// Asks when another source field feeds the destination field already.
bool MayShareDestination(MappingWindow& window, const Entry& source, const Entry& destination) {
  // The rows of the grid are searched, so only links that it shows are noticed.
  for (const FieldRow& link : window.grid().links()) {
    if (link.linked_table_id != destination.branch_data) continue;
    // The entry's text may differ from the stored alias in capitals, so case is ignored.
    if (!EqualsNoCase(Trim(link.linked_field_alias), Trim(destination.text))) continue;
    // The field's own link is no conflict. An entry with data "7" passes over the link whose
    // field_order is 7, so linking the same pair again raises no question.
    if (std::to_string(link.field_order) == source.data) continue;
    // The first other field found settles it: one question is asked, however many feed the
    // destination.
    return window.desk.user.Confirm(
        fmt::format("Source field '{0}' is already linked to destination field '{1}'.  Link '{2}' "
                    "to '{1}' as well? (Hint: Only one field will take precedence, therefore this "
                    "makes sense only if you place an update condition on one or more of the "
                    "linking source fields). Continue Link? ",
                    link.field_alias, destination.text, source.text),
        "Notice");
  }
  return true;
}

// Empty when nothing stands in the way.
std::string ObjectionToLevels(const Entry& source, const Entry& destination) {
  // Tables go with tables and fields with fields; the level in the outline tells them apart.
  if (source.level == destination.level) return "";
  return fmt::format(
      "When selecting a {0} from the source window, you must link it to another {0} in the "
      "destination table.",
      source.is_branch() ? "TABLE" : "FIELD");
}

void AskForLookUp(User& user, const TableRow& secondary) {
  user.ShowMessage(
      fmt::format("Please specify a Look Up relation from a primary source table to the secondary "
                  "table {} by dragging & dropping a key field from the primary source table "
                  "(using the RIGHT mouse button) to any field in the secondary table. You then "
                  "select a key index from the table relationships screen which will pop up.  You "
                  "must do this before linking any destination fields.",
                  secondary.table_alias),
      Icon::kInformation);
}

// As the destination list shows it.
std::string ShownAlias(MappingWindow& window, const std::string& table_id) {
  for (const Entry& entry : window.list(Side::kDestination).Entries()) {
    if (entry.is_branch() && entry.data == table_id) return entry.text;
  }
  // A table that the list does not show is named by its id.
  return table_id;
}

// A source field feeds one destination field, so linking it anew takes its old link away. That is
// never done without a word: an export would go on writing empty records where it went.
bool MayReplaceTableLinks(MappingWindow& window, const Entry& source, const Entry& destination) {
  const std::vector<FieldRow> replaced = LinksReplacedByMatching(
      window.editor.library, window.TableOf(source), window.TableOf(destination));
  if (replaced.empty()) return true;
  std::vector<std::string> tables;
  for (const FieldRow& field : replaced) {
    std::string alias = ShownAlias(window, field.linked_table_id);
    // Each table is named once. Three fields linked to Orders, Orders and Items give "3 field(s)"
    // and the tables 'Orders', 'Items'.
    if (std::ranges::find(tables, alias) == tables.end()) tables.push_back(std::move(alias));
  }
  return window.desk.user.Confirm(fmt::format(
      "{} field(s) of table '{}' are linked to table '{}' already.  A source field can be "
      "linked to one destination field only, so linking them to '{}' removes those links, and "
      "nothing more is transferred into '{}' through them.  Replace these links?",
      replaced.size(), source.text, fmt::join(tables, "', '"), destination.text,
      fmt::join(tables, "', '")));
}

bool MayReplaceFieldLink(MappingWindow& window, const FieldRow& source, const FieldRow& target) {
  // Asks only when the source field would lose a link to some other field.
  if (!LinkReplacesAnother(source, target)) return true;
  return window.desk.user.Confirm(fmt::format(
      "Source field '{}' is linked to destination field '{}' of table '{}' already.  A source "
      "field can be linked to one destination field only.  Link it to '{}' instead?",
      source.field_alias, source.linked_field_alias, ShownAlias(window, source.linked_table_id),
      target.field_alias));
}

void LinkTables(MappingWindow& window, const Entry& source, const Entry& destination, bool silent) {
  Desk& desk = window.desk;
  // Restores the status line on every way out, also when a question is declined.
  const ScopeExit ready([&] { desk.user.SetStatusLine("Ready"); });
  // `silent` drops only this first question. The one about replacing links is still asked, since
  // those links would be lost.
  if (!silent) {
    desk.user.SetStatusLine("");
    const std::string question =
        fmt::format("Automatically link all matching field names between table '{}' and '{}'?",
                    source.text, destination.text);
    if (!desk.user.Confirm(question)) return;
  }
  if (!MayReplaceTableLinks(window, source, destination)) return;
  const Hourglass hourglass(desk.user);
  desk.user.SetStatusLine("Linking...");
  desk.services.Step(
      "LinkIt",
      [&] {
        LinkMatchingFields(window.editor.library, window.TableOf(source),
                           window.TableOf(destination));
      },
      kLinkingTables);
}

void LinkFields(MappingWindow& window, const Entry& source, const Entry& destination) {
  Desk& desk = window.desk;
  const FieldRow target = window.FieldOf(Side::kDestination, destination);
  // The destination decides here; a counter may still be the source of a link.
  if (target.field_type == db::FieldType::kCounter) {
    return desk.user.ShowMessage(
        "Counter fields are read-only.  You may not map any fields to a counter field.");
  }
  const FieldRow linked = window.FieldOf(Side::kSource, source);
  // `linked` was read before the change, so the question can still name the old destination.
  if (!MayReplaceFieldLink(window, linked, target)) return;
  desk.services.Step(
      "LinkIt", [&] { LinkField(window.editor.library, linked, target); }, kLinkingFields);
}

void Link(MappingWindow& window, const Entry& source, const Entry& destination, bool silent) {
  Desk& desk = window.desk;
  // The levels are compared first, because the later checks take both entries to be of the same
  // kind.
  if (std::string objection = ObjectionToLevels(source, destination); !objection.empty()) {
    return desk.user.ShowMessage(std::move(objection));
  }
  // Asked for single fields only; LinkTables has its own question about links that would be
  // replaced.
  if (!source.is_branch() && !MayShareDestination(window, source, destination)) return;
  const TableRow source_table = window.TableOf(source);
  // A table that is not reached yet cannot feed a destination, so the user is told to relate it
  // first and nothing is linked.
  if (!IsReached(window.editor.library, source_table)) return AskForLookUp(desk.user, source_table);

  if (source.is_branch()) {
    LinkTables(window, source, destination, silent);
  } else {
    LinkFields(window, source, destination);
  }
  // Runs after a declined question too, which merely shows the same links again.
  window.RefreshLinks();
}

// `key` is in the source list.
void Relate(MappingWindow& window, const Entry& key, const Entry& other) {
  Desk& desk = window.desk;
  if (key.is_branch() || other.is_branch()) {
    desk.user.Ask({.text = "You link two FIELDS in order to establish a table relationship."});
    return;
  }
  // branch_data is the table's id, so this catches two fields of one table.
  if (key.branch_data == other.branch_data) {
    return desk.user.ShowMessage(
        "You must relate fields from DIFFERENT tables in order to establish a valid table "
        "relationship",
        Icon::kInformation);
  }
  const TableRow driving = window.TableOf(key);
  const TableRow related = window.TableOf(other);
  // The driving table must itself be reached, or the new relation would hang from a table that
  // nothing leads to. A relation that exists already is let through, so that it can be opened and
  // changed.
  if (!FindRelation(window.editor.library, driving.table_id, related) &&
      !IsReached(window.editor.library, driving)) {
    return desk.user.ShowMessage(fmt::format(
        "Please set relationship to table {} first.  Or, if using drag & drop, make sure you are "
        "dragging the field FROM the primary table field TO the secondary table.",
        Upper(driving.table_alias)));
  }

  RelationRow relation;
  // The result leaves through `relation`, as Step reports only whether the work succeeded. After a
  // failure it would still be empty, so the dialog is not opened.
  const auto relate = [&] {
    relation = RelateTables(window.editor.library, window.FieldOf(Side::kSource, key), related);
  };
  if (!desk.services.Step("LinkIt", relate, kRelating)) return;
  EditRelation(desk, window.editor.library, relation);
  // A full refresh, unlike in Link, and regardless of how the dialog was closed.
  window.Refresh();
}

}  // namespace

void LinkIt(MappingWindow& window, const LinkGesture& gesture) {
  User& user = window.desk.user;
  // Taken as a copy before the focus moves and before a refresh can replace the list's entries.
  const std::optional<Entry> dragged = window.list(gesture.from).Selected();
  const bool SameOutline = gesture.from == gesture.onto;
  window.Focus(gesture.onto);
  // An entry dropped on itself is no gesture.
  if (!dragged || (SameOutline && gesture.target && gesture.target->index == dragged->index))
    return;

  // Relating within the source list or across the lists goes on; only a pair of destination
  // entries is refused.
  if (gesture.relates && SameOutline && gesture.from == Side::kDestination) {
    return user.ShowMessage(
        "You may establish look up relationships only between two tables in the source window.");
  }
  if (!gesture.target) {
    if (!gesture.relates) return DropBelowLastEntry(window, gesture, *dragged);
    return user.ShowMessage("You must link two valid fields in order to establish a relation.",
                            Icon::kInformation);
  }

  // A drag from the destination to the source means the same as one the other way.
  const bool forward = gesture.from == Side::kSource;
  // Within the source list `forward` holds, so the dragged field stays first and its table becomes
  // the driving one. The direction of the drag therefore matters there, though not between the
  // lists.
  const Entry& first = forward ? *dragged : *gesture.target;
  const Entry& second = forward ? *gesture.target : *dragged;
  if (gesture.relates) {
    Relate(window, first, second);
  } else if (!SameOutline) {
    // A plain drop on another entry of the same list does nothing.
    Link(window, first, second, gesture.silent);
  }
}

void LinkSelection(MappingWindow& window) {
  // The other members of the gesture keep their defaults. Without a selected destination the
  // target is empty, and LinkIt treats it as a drop on no entry.
  LinkIt(window, {.target = window.list(Side::kDestination).Selected()});
}

// Removes the highlighted links without asking; DeleteItem asks before it calls this. An empty
// grid is passed over in silence, while one with nothing highlighted brings a hint.
void DeleteLink(MappingWindow& window) {
  Desk& desk = window.desk;
  if (window.grid().links().empty()) return;
  const std::vector<FieldRow> selected = window.grid().SelectedLinks();
  if (selected.empty()) return desk.user.ShowMessage("Please highlight a link to delete.");
  const Hourglass hourglass(desk.user);
  UnlinkFields(window.editor.library, selected);
  window.RefreshLinks();
}

}  // namespace qv
