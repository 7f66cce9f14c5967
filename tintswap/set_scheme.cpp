// Dark or light: what each kind of program follows.
#include "set_look.hpp"

#include "set_theme.hpp"

bool set_scheme(const std::string& word)
{
    return tintswap_fails("--scheme=" + word + ": not yet");
}
