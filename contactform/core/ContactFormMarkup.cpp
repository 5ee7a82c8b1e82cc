#include "ContactForm.h"
#include "Escaping.h"

#include "platform/Services.h"

namespace contactform {

using detail::FileAddressAttribute;
using detail::HtmlEscaped;

namespace {

// Each option carries its entry's name as an explicit value: without one the
// browser would post the option's text with its blanks trimmed and collapsed,
// and the script could not tell which entry was chosen.
std::string RecipientOption(const RecipientEntry& entry, bool selected)
{
    const std::string name = HtmlEscaped(entry.Name);
    return std::string(selected ? "<option selected" : "<option") + " value=\"" + name + "\">" + name + "</option>";
}

} // namespace

LineList BuildContactFormMarkup(const ContactFormSettings& settings)
{
    LineList lines;
    auto add = [&lines](std::string line) { lines.push_back(std::move(line)); };

    add(R"(<font face="verdana" size="1">)");
    // The script reads every field as UTF-8, whatever the page's own encoding.
    add(R"(<form method="post" action=")" + FileAddressAttribute(platform::fileNameOf(settings.ScriptPath))
        + R"(" accept-charset="UTF-8">)");
    if (settings.Mode == RecipientMode::List) {
        add(R"(Send to:<br>)");
        add(R"(<select size="1" name="sendto" style="border: 1px solid #cccccc; background-color: #ffffff;" size="26">)");
        for (size_t i = 0; i < settings.Recipients.size(); ++i)
            add(RecipientOption(settings.Recipients[i], i == 0));
        add(R"(</select>)");
        add(R"(<p>)");
    }
    add(R"(Your Name:<br>)");
    add(R"(<input type="text" name="name" style="border: 1px solid #cccccc; background-color: #ffffff;" size="26"><br><br>)");
    add(R"(Your E-mail Address:<br>)");
    add(R"(<input type="text" name="email" style="border: 1px solid #cccccc; background-color: #ffffff;" size="26"><br><br>)");
    add(R"(Subject:<br>)");
    add(R"(<input type="text" name="subject" style="border: 1px solid #cccccc; background-color: #ffffff;" size="48"><br><br>)");
    add(R"(Message:<br>)");
    add(R"(<textarea name="message" cols="40" rows="10" style="border: 1px solid #cccccc; background-color: #ffffff;"></textarea>)");
    if (settings.Honeypot) {
        // Out of sight and out of the Tab order, but not type=hidden, which
        // programs that fill in forms know to leave alone. Text browsers
        // show it and screen readers read it, so its label tells people to
        // leave it alone.
        add(std::string(
                R"(<label style="position: absolute; left: -10000px; width: 1px; height: 1px; overflow: hidden;">Leave this field empty <input type="text" name=")")
            + HoneypotField + R"(" value="" tabindex="-1" autocomplete="off"></label>)");
    }
    add(R"(<br><br>)");
    add(R"(<input type="submit" value="send" style="border: 1px solid #cccccc; background-color: #ffffff;">)");
    add(R"(</p>)");
    add(R"(</form>)");
    add(R"(</font>)");
    return lines;
}

} // namespace contactform
