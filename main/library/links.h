// Linking a setup's fields and relating its tables. Each change is all or nothing.

#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "main/library/library.h"

namespace qv {

// The source fields that are linked, in physical order or, where the setup asks for it, by alias.
std::vector<FieldRow> LinkedFields(const Library& library, const SetupRow& setup);

std::optional<RelationRow> FindRelation(const Library& library, std::string_view from_id,
                                        const TableRow& to);
// Whether a run comes to the table: it is the primary source, or a relation leads to it.
bool IsReached(const Library& library, const TableRow& table);

// These two also relate the tables, where they are not related yet. Matching fields are those of
// one alias that are both included; a counter is never linked to.
void LinkField(Library& library, const FieldRow& source, const FieldRow& destination);
void LinkMatchingFields(Library& library, const TableRow& source, const TableRow& destination);

// A source field feeds one destination field, so a new link takes the place of the one it had.
// These tell the editor which links would go, so that it can ask first.
std::vector<FieldRow> LinksReplacedByMatching(const Library& library, const TableRow& source,
                                              const TableRow& destination);
bool LinkReplacesAnother(const FieldRow& source, const FieldRow& destination);

// The relation of the tables stays.
void UnlinkFields(Library& library, const std::vector<FieldRow>& source_fields);

// The relation from the key's table to another, as the relationship dialog is to offer it: a
// look-up between two sources, else an append. A new one is stored at once; one that exists is
// answered with this key, but stays as it is until the dialog saves it.
RelationRow RelateTables(Library& library, const FieldRow& key, const TableRow& related);

// The relation as the relationship dialog stores it. A non-empty `transfer_type` is what the
// relation makes of the setup, an append or merge ("I") or an overwrite ("E").
void SaveRelation(Library& library, const RelationRow& relation, std::string_view transfer_type);
// The index that the relation named is gone, and its keys with it.
void ForgetRelationKeys(Library& library, RelationRow relation);
void RemoveRelation(Library& library, const RelationRow& relation);
// A new setup's source feeds its destination: an append, or for an export an overwrite.
void RelateSourceAndDestination(Library& library, std::string_view setup_id,
                                std::string_view source_id, std::string_view destination_id,
                                bool overwrites);

// Adds a calculated field that repeats a source field with its options, and is not linked.
FieldRow AddCalculatedCopy(Library& library, const FieldRow& field);

}  // namespace qv
