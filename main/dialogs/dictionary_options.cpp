#include "main/dialogs/dictionary_options.h"

namespace qv {

DictExtrasRow DictOptionsTags(const Library&, std::string_view, std::string_view) { return {}; }

std::optional<DictExtrasRow> DictOptionsShow(Desk&, const DictExtrasRow&, std::string_view) {
  return {};
}

void DictOptionsUpdate(Library&, std::string_view, DictExtrasRow) {}

}  // namespace qv
