// SPDX-License-Identifier: MIT
#pragma once
// The PHP library of the mail-handler script: real PHP files in php/, whose
// blocks the build embeds as templates (cmake/EmbedPhp.cmake writes
// contactform/core/PhpLibraryText.h, namespace contactform::php). Which
// blocks a script gets is chosen by the generators; the values the settings
// give the library's functions (each SETTING_<NAME> of the files) all come
// from the one configuration here.

#include "contactform/core/ContactForm.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace contactform::detail {

class PhpLibrary {
public:
    // The values of these settings; with the spam guard, a new signing
    // secret (RandomSecretHex).
    explicit PhpLibrary(const ContactFormSettings& settings);

    // The block appended with its settings' values filled in.
    void append(LineList& lines, std::string_view block) const;

private:
    std::vector<std::pair<std::string, std::string>> values_;
};

} // namespace contactform::detail
