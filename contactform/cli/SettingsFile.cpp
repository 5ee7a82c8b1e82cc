/*
 * Lays the values of a JSON settings file over the settings the caller passes in. ReadSettingsFile
 * loads and parses the text, then Reader walks the tree: an object is checked for unknown keys
 * before its values are read, and a value found replaces the one in a copy of the settings. The
 * first problem in the content throws through Reader::fail, so the caller's settings change only
 * once the whole file has been accepted.
 */
#include "SettingsFile.h"

#include "platform/Services.h"

#include <nlohmann/json.hpp>

namespace contactform::cli {

using nlohmann::json;

namespace {

class Reader {
public:
    explicit Reader(std::string path) : path_(std::move(path)) {}

    [[noreturn]] void fail(const std::string& problem) const
    {
        throw platform::Error("Settings file \"" + path_ + "\": " + problem);
    }

    // Refuses a misspelt key instead of letting it pass without effect; the match is exact, so
    // "subjectprefix" is unknown. where is the path put before the key in the message:
    // "recipients[0]." and "phone" give "recipients[0].phone".
    void expectKeys(const json& object, const std::string& where, std::initializer_list<const char*> known) const
    {
        for (const auto& [key, value] : object.items()) {
            if (std::find_if(known.begin(), known.end(), [&](const char* k) { return key == k; }) == known.end())
                fail("unknown key \"" + where + key + "\"");
        }
    }

    // Gives null if the key is absent, so the caller leaves its target alone, and fails on another
    // type; a JSON null is a wrong type, not an absent key. The pointer leads into object and is
    // good only while that lives.
    const json* member(const json& object, const char* key, json::value_t type, const std::string& name,
                       const char* kind) const
    {
        auto it = object.find(key);
        if (it == object.end())
            return nullptr;
        if (it->type() != type)
            fail("\"" + name + "\" must be " + kind);
        return &*it;
    }

    void text(const json& object, const char* key, const std::string& name, std::string& target) const
    {
        if (auto value = member(object, key, json::value_t::string, name, "a text"))
            target = value->get<std::string>();
    }

    void flag(const json& object, const char* key, bool& target) const
    {
        if (auto value = member(object, key, json::value_t::boolean, std::string("validate.") + key, "true or false"))
            target = value->get<bool>();
    }

    ContactFormSettings read(const json& root, ContactFormSettings s) const
    {
        if (!root.is_object())
            fail("the settings must be a JSON object");
        expectKeys(root, "", {"mode", "singleAddress", "recipients", "validate", "subjectPrefix"});

        // Stays empty if the key is absent, and then none of the three branches applies. An empty
        // text in the file ends in the last one, as contains() tells the two cases apart.
        std::string mode;
        text(root, "mode", "mode", mode);
        if (mode == "single")
            s.Mode = RecipientMode::Single;
        else if (mode == "list")
            s.Mode = RecipientMode::List;
        else if (root.contains("mode"))
            fail("\"mode\" must be \"single\" or \"list\", not \"" + mode + "\"");

        text(root, "singleAddress", "singleAddress", s.SingleAddress);
        text(root, "subjectPrefix", "subjectPrefix", s.SubjectPrefix);

        if (auto list = member(root, "recipients", json::value_t::array, "recipients", "a list")) {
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
        }

        if (auto validate = member(root, "validate", json::value_t::object, "validate", "an object")) {
            expectKeys(*validate, "validate.", {"name", "email", "subject", "message"});
            flag(*validate, "name", s.ValidateName);
            flag(*validate, "email", s.ValidateEmail);
            flag(*validate, "subject", s.ValidateSubject);
            flag(*validate, "message", s.ValidateMessage);
        }
        return s;
    }

private:
    std::string path_;
};

} // namespace

void ReadSettingsFile(const std::string& path, ContactFormSettings& settings)
{
    const std::string content = platform::services().readFile(path);
    const Reader reader(platform::absolutePath(path));
    json root;
    try {
        root = json::parse(content);
    } catch (const json::parse_error& e) {
        // what() starts with the library's own tag in brackets; the rest says
        // where and what.
        std::string detail = e.what();
        if (auto tag = detail.find("] "); detail.starts_with("[") && tag != std::string::npos)
            detail.erase(0, tag + 2);
        reader.fail("not valid JSON: " + detail);
    }
    // read() works on a copy, so the assignment is reached only if nothing threw.
    settings = reader.read(root, settings);
}

} // namespace contactform::cli
