#include "positional.hpp"

std::string fill_positional(std::string_view tmpl, std::initializer_list<std::string_view> values)
{
    std::string out;
    std::size_t size = tmpl.size();
    for (std::string_view v : values)
        size += v.size();
    out.reserve(size);

    std::size_t i = 0;
    while (i < tmpl.size()) {
        char c = tmpl[i];
        bool mark = c == '%' && i + 2 < tmpl.size() && tmpl[i + 1] >= '1' && tmpl[i + 1] <= '9' &&
                    tmpl[i + 2] == '%';
        if (mark) {
            std::size_t n = static_cast<std::size_t>(tmpl[i + 1] - '1');
            if (n < values.size()) {
                out += *(values.begin() + n);
                i += 3;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}
