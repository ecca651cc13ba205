#include "main/dialogs/lists.h"

namespace qv {

std::optional<DictionaryChoice> ChooseDictionaryTable(Desk&, bool) { return {}; }

void MaintainDataDictionary(Desk&) {}

std::optional<size_t> ChooseField(Desk&, const std::vector<std::string>&) { return {}; }

std::optional<size_t> ChooseFromList(Desk&, const std::string&, const std::string&,
                                     const std::vector<std::string>&) {
  return {};
}

}  // namespace qv
