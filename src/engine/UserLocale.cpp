#include "engine/UserLocale.h"

#include <langinfo.h>
#include <locale.h>

namespace hl {

std::string userDecimalSeparator() {
    // newlocale with "" resolves the environment the way setlocale would, without changing the
    // process locale (which would change how every stream and printf writes numbers).
    locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (numeric == static_cast<locale_t>(0)) return ".";
    const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
    std::string separator = radix && *radix ? radix : ".";
    freelocale(numeric);
    return separator;
}

}  // namespace hl
