#include "tests/support/gbk_text.h"

#include <iconv.h>

#include <memory>
#include <stdexcept>

namespace norix::testing {

std::string ToGbk(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert UTF-8 to GBK");
    std::unique_ptr<void, int (*)(iconv_t)> owner(cd, iconv_close);
    std::string in = utf8, out(utf8.size() * 2 + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
        throw std::runtime_error("no GBK form: " + utf8);
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace norix::testing
