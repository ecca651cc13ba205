#include "main/dialogs/dictionary_options.h"

namespace qv {

std::optional<DictExtrasRow> DictOptionsShow(Desk&, const DictExtrasRow&, std::string_view) {
  return {};
}

}  // namespace qv
