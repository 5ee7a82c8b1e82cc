// SPDX-License-Identifier: MIT
// Every row of the table of settings fields makes both trips: a value in the
// file is read into the settings and written back as it was, and the row's
// option gives the settings the file gives. A row added without a sample
// here fails, so that each new setting is tried.

#include "contactform/cli/PelmoraCli.h"
#include "contactform/core/SettingsFields.h"
#include "contactform/core/SettingsFile.h"
#include "testing/Files.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

using namespace contactform;
using nlohmann::json;

namespace {

struct Sample {
    json value;                    // not the start value
    std::vector<std::string> args; // the option with the same value; none for a key without one
    json with = json::object();    // what the value needs beside it
};

const std::map<std::string, Sample>& Samples()
{
    static const std::map<std::string, Sample> samples = {
        {"mode", {"list", {}, {{"recipients", {{{"name", "A"}, {"address", "a@site.example"}}}}}}},
        {"singleAddress", {"me@site.example", {"--to", "me@site.example"}}},
        {"recipients",
         {json::array({{{"name", "A \"1\""}, {"address", "a@site.example"}}, {{"name", "B"}, {"address", ""}}}),
          {"--recipient", "A \"1\"", "a@site.example", "--recipient", "B", ""},
          {{"mode", "list"}}}},
        {"validate",
         {{{"name", false}, {"email", true}, {"subject", false}, {"message", true}}, {"--require", "message,email"}}},
        {"subjectPrefix", {"[site] ü", {"--prefix", "[site] ü"}}},
        {"senderAddress", {"forms@site.example", {"--sender", "forms@site.example"}}},
        {"honeypot", {true, {"--honeypot"}}},
        {"maxPerHour", {7, {"--max-per-hour", "7"}}},
        {"maxPerHourAll", {70, {"--max-per-hour-all", "70"}}},
        {"trustedProxies",
         {{"203.0.113.7", "2001:db8::7"}, {"--trusted-proxy", "203.0.113.7", "--trusted-proxy", "2001:db8::7"}}},
        {"thankYouUrl", {"https://site.example/thanks", {"--thank-you-url", "https://site.example/thanks"}}},
        {"hideRecipient", {true, {"--hide-recipient"}}},
        {"hostLookup", {false, {"--no-host-lookup"}}},
        {"smtpHost",
         {"mail.site.example", {"--smtp-host", "mail.site.example"}, {{"senderAddress", "forms@site.example"}}}},
        {"smtpPort", {2525, {"--smtp-port", "2525"}}},
        {"smtpSecurity", {"none", {"--smtp-security", "none"}}},
        {"smtpUser", {"forms", {"--smtp-user", "forms"}}},
        {"smtpPassword", {"p'w", {"--smtp-password", "p'w"}}},
        {"smtpPasswordFile", {"/srv/pw", {"--smtp-password-file", "/srv/pw"}}},
        {"smtpCaFile", {"/srv/ca.pem", {"--smtp-ca-file", "/srv/ca.pem"}}},
        {"smtpTimeLimit", {20, {"--smtp-time-limit", "20"}}},
        {"keepCopies", {"/srv/copies", {"--keep-copies", "/srv/copies"}}},
        {"keepCopiesLimitMb", {30, {"--keep-copies-limit-mb", "30"}}},
        {"dkimDomain",
         {"site.example", {"--dkim-domain", "site.example"}, {{"dkimSelector", "s1"}, {"dkimKeyFile", "/k"}}}},
        {"dkimSelector", {"s1", {"--dkim-selector", "s1"}}},
        {"dkimKeyFile", {"/k", {"--dkim-key-file", "/k"}}},
        {"stateStore", {"redis://127.0.0.1:6380/2", {"--state-store", "redis://127.0.0.1:6380/2"}}},
        {"stateStorePasswordFile",
         {"/srv/redis-pw", {"--state-store-password-file", "/srv/redis-pw"}, {{"stateStore", "redis://h"}}}},
        {"markupStyle", {"accessible", {"--markup-style", "accessible"}}},
        {"pageLanguage", {"de-CH", {"--page-language", "de-CH"}, {{"markupStyle", "accessible"}}}},
        {"spamGuard", {true, {"--spam-guard"}}},
        {"spamGuardSeconds", {9, {"--spam-guard-seconds", "9"}}},
        {"spamGuardWork", {12, {"--spam-guard-work", "12"}}},
        {"allowedOrigins", {{"https://site.example"}, {"--allowed-origin", "https://site.example"}}},
        {"maxLinks", {4, {"--max-links", "4"}}},
    };
    return samples;
}

class SettingsFields : public ::testing::Test {
protected:
    testkit::TempDir dir;

    // The script and the markup of a pelmora-cli run; the spam guard's
    // secret, new at each build, masked.
    std::string Built(std::vector<std::string> args)
    {
        const std::string script = dir.file("contact.php");
        args.insert(args.begin(), {"--script", script});
        std::ostringstream out, err;
        EXPECT_EQ(cli::RunPelmoraCli(args, out, err), 0) << err.str();
        static const std::regex secret("[0-9a-f]{64}");
        return std::regex_replace(testkit::readFile(script) + out.str(), secret, "SECRET");
    }

    std::string File(const std::string& name, const json& content)
    {
        const std::string path = dir.file(name);
        testkit::writeFile(path, content.dump());
        return path;
    }
};

} // namespace

TEST_F(SettingsFields, EveryRowMakesTheRoundTripThroughTheFileAndTheOption)
{
    for (const SettingsField& field : contactform::SettingsFields()) {
        SCOPED_TRACE(field.Key);
        const auto sample = Samples().find(field.Key);
        ASSERT_NE(sample, Samples().end()) << "no sample for the row";
        const Sample& s = sample->second;
        json given = s.with;
        given[field.Key] = s.value;

        // File -> settings -> file: the value is read into its member and
        // written back under its key as it was, and under no other key.
        const ContactFormSettings read = SettingsFromJson(given.dump(), "sample.json");
        const ContactFormSettings without = SettingsFromJson(s.with.dump(), "sample.json");
        EXPECT_NE(read, without) << "the value changes nothing";
        const json written = json::parse(SettingsToJson(read));
        EXPECT_EQ(written.at(field.Key), s.value);
        const json before = json::parse(SettingsToJson(without));
        for (const auto& [key, value] : before.items()) {
            if (key != field.Key) {
                EXPECT_EQ(written.value(key, json()), value) << key;
            }
        }
        EXPECT_EQ(SettingsFromJson(written.dump(), "again.json"), read);

        // Option -> settings: the same as the file's key.
        ASSERT_EQ(field.Option != nullptr, !s.args.empty());
        if (!field.Option)
            continue;
        EXPECT_EQ(s.args.front(), field.Option);
        std::vector<std::string> byOption = {"--settings", File("with.json", s.with)};
        byOption.insert(byOption.end(), s.args.begin(), s.args.end());
        // Compared whole, as the script is long.
        EXPECT_TRUE(Built(byOption) == Built({"--settings", File("given.json", given)}))
            << "the option builds other settings than the file's key";
    }
}
