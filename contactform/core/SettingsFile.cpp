// SPDX-License-Identifier: MIT
#include "SettingsFile.h"

#include "SettingsFields.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

namespace contactform {

using nlohmann::json;

// Converts contact form settings to JSON text and back, and refuses a file whose content breaks a
// rule. Reading goes from the file's bytes through the JSON parser to Reader, which lays the
// file's values over a copy of the base settings, running checks as it goes, and stops at the
// first problem by throwing SettingsFileError. Writing first sends the generated text back through
// that same reading path, so reader and writer must agree on the key names. The error keeps path
// and problem apart, so that the problem can be reported again under another path.
SettingsFileError::SettingsFileError(const std::string& path, const std::string& problem)
    : platform::Error("Settings file \"" + path + "\": " + problem)
    , path_(path)
    , problem_(problem)
{
}

namespace {

// The length of the text in a text box of the window, which counts UTF-16
// code units: a character beyond the Basic Multilingual Plane (a four-byte
// sequence in UTF-8) takes two.
std::size_t BoxLength(const std::string& text)
{
    // Counts lead bytes and skips continuation bytes (10xxxxxx), so no decoding is needed. "Zoë"
    // is four bytes and gives 3.
    std::size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xc0) != 0x80)
            ++units;
        // A lead byte of 0xf0 or more starts a four-byte sequence, which becomes a surrogate pair:
        // one unit was added above, the second here.
        if (c >= 0xf0)
            ++units;
    }
    return units;
}

// A value the window could not hold whole is refused, never cut.
std::optional<std::string> LengthProblem(const std::string& name, const std::string& text)
{
    // The limit itself still passes: 32767 units are accepted, 32768 are refused.
    if (BoxLength(text) <= LongestSettingText)
        return std::nullopt;
    return "\"" + name + "\" is longer than the " + std::to_string(LongestSettingText)
        + " characters a text box of the window holds";
}

class Reader {
public:
    explicit Reader(std::string path) : path_(std::move(path)) {}

    // Being noreturn, this lets callers use a value straight after the check that guards it,
    // without an else branch.
    [[noreturn]] void fail(const std::string& problem) const { throw SettingsFileError(path_, problem); }

    // Every key of the object one that `known` takes.
    template <class Known> void expectKeys(const json& object, const std::string& where, Known known) const
    {
        for (const auto& item : object.items()) {
            const std::string& key = item.key(); // a variable of its own: clang cannot capture a binding
            if (!known(key))
                fail("unknown key " + QuoteForMessage(where + key)
                     + ": the file may come from a newer version of the program, which knows it");
        }
    }

    void expectKeys(const json& object, const std::string& where, std::initializer_list<const char*> known) const
    {
        expectKeys(object, where, [&](const std::string& key) {
            return std::find_if(known.begin(), known.end(), [&](const char* k) { return key == k; }) != known.end();
        });
    }

    // Looks up an optional key. `key` is what the object holds, `name` the full dotted name for
    // messages. An absent key gives a null pointer, but a JSON null is a present value of the
    // wrong type and is refused. The pointer leads into `object` and is valid only as long as that
    // lives.
    const json* member(const json& object, const char* key, bool (json::*isType)() const noexcept,
                       const std::string& name, const char* kind) const
    {
        auto it = object.find(key);
        if (it == object.end())
            return nullptr;
        if (!((*it).*isType)())
            fail("\"" + name + "\" must be " + kind);
        return &*it;
    }

    // An absent key leaves `target` alone, which is how base values survive. An empty text counts
    // as present and overwrites.
    void text(const json& object, const char* key, const std::string& name, std::string& target) const
    {
        if (auto value = member(object, key, &json::is_string, name, "a text")) {
            if (auto problem = LengthProblem(name, value->get_ref<const std::string&>()))
                fail(*problem);
            target = value->get<std::string>();
        }
    }

    void flag(const json& object, const char* key, const std::string& name, bool& target) const
    {
        if (auto value = member(object, key, &json::is_boolean, name, "true or false"))
            target = value->get<bool>();
    }

    // A whole number of the file, one too large for a long long read as the
    // largest, so that it is refused as too large.
    void number(const json& object, const SettingsField& field, int& target) const
    {
        auto number = member(object, field.Key, &json::is_number_integer, field.Key, "a whole number");
        if (!number)
            return;
        const long long value = number->is_number_unsigned() && number->get<unsigned long long>() > LLONG_MAX
            ? LLONG_MAX
            : number->get<long long>();
        if (auto problem = field.CheckNumber(value))
            fail("\"" + std::string(field.Key) + "\" " + *problem + ", not "
                 + (field.QuotesLargest ? std::to_string(value) : number->dump()));
        target = static_cast<int>(value);
    }

    void choice(const json& object, const SettingsField& field, ContactFormSettings& s) const
    {
        std::string name;
        if (field.LengthLimited) {
            if (!object.contains(field.Key))
                return;
            text(object, field.Key, field.Key, name);
        } else if (auto value = member(object, field.Key, &json::is_string, field.Key, "a text")) {
            name = value->get<std::string>();
        } else {
            return;
        }
        if (!field.Choose(s, name))
            fail("\"" + std::string(field.Key) + "\" must be " + field.FileChoices + ", not " + QuoteForMessage(name));
    }

    void textList(const json& object, const SettingsField& field, std::vector<std::string>& target) const
    {
        auto list = member(object, field.Key, &json::is_array, field.Key, "a list");
        if (!list)
            return;
        target.clear();
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string where = std::string(field.Key) + "[" + std::to_string(i) + "]";
            if (!(*list)[i].is_string())
                fail("\"" + where + "\" must be a text");
            target.push_back((*list)[i].get<std::string>());
            if (auto problem = field.Check(target.back()))
                fail("\"" + where + "\" " + *problem);
        }
    }

    void recipients(const json& root, ContactFormSettings& s) const
    {
        auto list = member(root, "recipients", &json::is_array, "recipients", "a list");
        if (!list)
            return;
        s.Recipients.clear();
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string where = "recipients[" + std::to_string(i) + "]";
            const json& entry = (*list)[i];
            if (!entry.is_object() || !entry.contains("name") || !entry.contains("address"))
                fail("\"" + where + "\" must be an object with \"name\" and \"address\"");
            expectKeys(entry, where + ".", {"name", "address"});
            RecipientEntry recipient;
            text(entry, "name", where + ".name", recipient.Name);
            text(entry, "address", where + ".address", recipient.Address);
            s.Recipients.push_back(std::move(recipient));
        }
        if (auto problem = CheckRecipientNames(s.Recipients))
            fail(*problem);
    }

    void validate(const json& root, ContactFormSettings& s) const
    {
        if (auto validate = member(root, "validate", &json::is_object, "validate", "an object")) {
            expectKeys(*validate, "validate.", {"name", "email", "subject", "message"});
            flag(*validate, "name", "validate.name", s.ValidateName);
            flag(*validate, "email", "validate.email", s.ValidateEmail);
            flag(*validate, "subject", "validate.subject", s.ValidateSubject);
            flag(*validate, "message", "validate.message", s.ValidateMessage);
        }
    }

    void field(const json& root, const SettingsField& field, ContactFormSettings& s) const
    {
        switch (field.Kind) {
        case FieldKind::Text:
            text(root, field.Key, field.Key, s.*field.Text);
            if (field.CheckedOnRead)
                if (auto problem = field.Check(s.*field.Text))
                    fail("\"" + std::string(field.Key) + "\" " + *problem);
            break;
        case FieldKind::Flag:
            flag(root, field.Key, field.Key, s.*field.Flag);
            break;
        case FieldKind::Number:
            number(root, field, s.*field.Number);
            break;
        case FieldKind::TextList:
            textList(root, field, s.*field.List);
            break;
        case FieldKind::Choice:
            choice(root, field, s);
            break;
        case FieldKind::Recipients:
            recipients(root, s);
            break;
        case FieldKind::Validate:
            validate(root, s);
            break;
        }
    }

    // Every row in the reader's order, the whole-settings checks between them.
    ContactFormSettings read(const json& root, ContactFormSettings s) const
    {
        if (!root.is_object())
            fail("the settings must be a JSON object");
        expectKeys(root, "", [](const std::string& key) { return SettingsFieldOf(key) != nullptr; });
        const auto checks = SettingsFileChecks();
        auto check = checks.begin();
        auto checkUpTo = [&](int step) {
            for (; check != checks.end() && check->ReadStep < step; ++check)
                if (auto problem = check->Check(s))
                    fail(*problem);
        };
        for (const SettingsField* row : SettingsFieldsBy(&SettingsField::ReadStep)) {
            checkUpTo(row->ReadStep);
            field(root, *row, s);
        }
        checkUpTo(INT_MAX);
        return s;
    }

private:
    std::string path_;
};

// The document tree, as the library builds it, but for the place of an error:
// the library reports every error through parse_error with the offset where it
// was found, also those (such as a number too large for a double) whose own
// text does not say where. A workaround: the builder is from the library's
// detail namespace, as its public parse() throws such errors without a place.
class DocumentReader : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    explicit DocumentReader(json& root) : json_sax_dom_parser(root, false) {}

    bool parse_error(std::size_t offset, const std::string& token, const nlohmann::detail::exception& e)
    {
        // The offset is that of the token's end; the place shown is its start.
        offset_ = offset >= token.size() ? offset - token.size() : 0;
        id_ = e.id;
        detail_ = e.what();
        return false;
    }

    // What went wrong and where, as the message shows it.
    std::string problem(const std::string& content) const
    {
        // what() starts with the library's own tag in brackets; the rest says
        // what (and, for a syntax error, where).
        std::string detail = detail_;
        if (auto tag = detail.find("] "); detail.starts_with("[") && tag != std::string::npos)
            detail.erase(0, tag + 2);
        if (id_ >= 200) { // not a syntax error: its text names no place
            const auto start = content.begin() + static_cast<std::ptrdiff_t>(std::min(offset_, content.size()));
            const auto line = std::count(content.begin(), start, '\n') + 1;
            const auto column = start - std::find(std::make_reverse_iterator(start), content.rend(), '\n').base() + 1;
            detail = "value out of range at line " + std::to_string(line) + ", column " + std::to_string(column) + ": "
                + detail;
        }
        return CutForMessage(detail);
    }

private:
    std::size_t offset_ = 0;
    int id_ = 0;
    std::string detail_;
};

} // namespace

ContactFormSettings SettingsFromJson(const std::string& content, const std::string& path,
                                     const ContactFormSettings& base)
{
    const Reader reader(path);
    json root;
    DocumentReader document(root);
    if (!json::sax_parse(content, &document))
        reader.fail("not valid JSON: " + document.problem(content));
    try {
        return reader.read(root, base);
    } catch (const json::exception& e) {
        // The checks above ask for each value's type before reading it; this
        // keeps any case they miss a refusal of the file, never an abort.
        reader.fail(std::string("cannot be read: ") + CutForMessage(e.what()));
    }
}

ContactFormSettings ReadSettingsFile(const std::string& path, const ContactFormSettings& base)
{
    // Far more than any list of recipients needs; a larger file is not settings.
    constexpr std::size_t largestFile = 16 << 20;
    // The file is opened by the path as given, while messages name the absolute one. Errors from
    // readFile pass through unchanged.
    return SettingsFromJson(platform::services().readFile(path, largestFile), platform::absolutePath(path), base);
}

std::string SettingsToJson(const ContactFormSettings& s)
{
    using ordered = nlohmann::ordered_json;
    ordered root = ordered::object();
    for (const SettingsField& field : SettingsFields()) {
        if (field.WrittenFor && !field.WrittenFor(s))
            continue;
        ordered& value = root[field.Key];
        switch (field.Kind) {
        case FieldKind::Text:
            value = s.*field.Text;
            break;
        case FieldKind::Flag:
            value = s.*field.Flag;
            break;
        case FieldKind::Number:
            value = s.*field.Number;
            break;
        case FieldKind::TextList:
            value = s.*field.List;
            break;
        case FieldKind::Choice:
            value = field.ChoiceName(s);
            break;
        case FieldKind::Recipients:
            value = ordered::array();
            for (const auto& entry : s.Recipients)
                value.push_back({{"name", entry.Name}, {"address", entry.Address}});
            break;
        case FieldKind::Validate:
            value = {{"name", s.ValidateName},
                     {"email", s.ValidateEmail},
                     {"subject", s.ValidateSubject},
                     {"message", s.ValidateMessage}};
            break;
        }
    }
    return root.dump(2) + "\n";
}

std::optional<std::string> SettingsFileProblem(const ContactFormSettings& settings)
{
    std::string content;
    try {
        content = SettingsToJson(settings);
    } catch (const nlohmann::json::type_error&) {
        return "the settings hold text that is not UTF-8";
    }
    // The reader itself decides, so that nothing it refuses is ever written.
    try {
        // The path can stay empty because only problem() is used, and the resulting settings are
        // dropped. Since SettingsToJson writes each key the reader knows, the default base has no
        // influence on the verdict.
        SettingsFromJson(content, {});
    } catch (const SettingsFileError& e) {
        return e.problem();
    }
    return std::nullopt;
}

void WriteSettingsFile(const std::string& path, const ContactFormSettings& settings)
{
    if (auto problem = SettingsFileProblem(settings))
        throw SettingsFileError(platform::absolutePath(path), *problem);
    platform::services().writeFile(path, SettingsToJson(settings), FileModeFor(settings));
}

} // namespace contactform
