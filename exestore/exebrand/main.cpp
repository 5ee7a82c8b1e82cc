// SPDX-License-Identifier: MIT
// exebrand: brands a copy of Pelmora or Ombrisk without rebuilding it.
//
//   exebrand brand EXE [--banner JPEG] [--title TEXT] [--caption TEXT] [--link URL] [-o OUT]
//   exebrand show EXE

#include "BrandImage.h"

#include "exestore/branding/Banner.h"
#include "exestore/branding/Jpeg.h"
#include "platform/Paths.h"
#include "platform/ProgramInfo.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

namespace {

using exestore::exebrand::ImageBranding;
using platform::Bytes;

// Prints what the programs would show; false when the banner is one they cannot show.
bool printBranding(const ImageBranding& branding, std::ostream& out)
{
    const exestore::BrandingInfo& texts = branding.texts;
    out << "Title:        " << texts.title.value_or("none (the program keeps its own name)") << "\n";
    out << "Link caption: " << texts.linkCaption.value_or("none (the program keeps its own caption)") << "\n";
    out << "Link address: ";
    if (!texts.linkAddress || texts.linkAddress->empty())
        out << "none\n";
    else if (!platform::isWebAddress(*texts.linkAddress))
        out << *texts.linkAddress << " (never opened: the programs open only http and https addresses)\n";
    else
        out << *texts.linkAddress << "\n";
    out << "Banner:       ";
    if (branding.bannerSection.empty()) {
        out << "none\n";
        return true;
    }
    out << branding.bannerSection.size() << " bytes";
    try {
        // Decoded at the smallest scale, which still reads every block, for
        // the check; the size is the picture's own.
        exestore::DecodeBanner(branding.bannerSection, exestore::JpegFit::Cover, QSize(1, 1));
        const QSize size = exestore::jpegSize(exestore::ScrambleBytes(branding.bannerSection)).value_or(QSize());
        out << ", " << size.width() << " x " << size.height() << " pixels\n";
        return true;
    } catch (const platform::Error& e) {
        out << ", not a picture the programs can show\n";
        std::cerr << "exebrand: The banner cannot be shown: " << e.what() << "\n";
        return false;
    }
}

// Every start decodes the banner again: one far larger than the area it is
// shown in costs start-up time and file size for nothing.
void warnAboutSize(const Bytes& jpeg)
{
    const auto size = exestore::jpegSize(jpeg);
    const QSize widest = exestore::kOmbriskBannerArea.expandedTo(exestore::kPelmoraBannerArea);
    if (!size || (size->width() <= 4 * widest.width() && size->height() <= 4 * widest.height()))
        return;
    std::cerr << "exebrand: warning: the banner is " << size->width() << " x " << size->height()
              << " pixels, far larger than the " << exestore::kPelmoraBannerArea.width() << " x "
              << exestore::kPelmoraBannerArea.height() << " (Pelmora) or " << exestore::kOmbriskBannerArea.width()
              << " x " << exestore::kOmbriskBannerArea.height()
              << " (Ombrisk) pixels it is shown at. A picture of about that size makes the program smaller and "
                 "its start faster.\n";
}

// CLI11 writes the parsed values into these strings by reference, so the object must outlive the
// parse. The option pointers belong to the CLI::App and are unset until main fills them in. Their
// count() tells an option given as an empty string from one not given.
struct BrandOptions {
    std::string exe, banner, title, caption, link, output;
    CLI::Option *bannerOption, *titleOption, *captionOption, *linkOption;
};

// The texts in the order the programs read them; a later one only with the earlier ones.
std::vector<std::string> brandTexts(const BrandOptions& o)
{
    std::vector<std::string> texts;
    const std::pair<CLI::Option*, const std::string*> given[] = {
        {o.titleOption, &o.title}, {o.captionOption, &o.caption}, {o.linkOption, &o.link}};
    // texts.size() equals i only while no earlier text was skipped. With --title and --link alone,
    // i is 2 but the size is 1, so the message reads "--link needs --caption": the size is the
    // index of the first missing one.
    for (std::size_t i = 0; i < std::size(given); ++i) {
        if (given[i].first->count() == 0)
            continue;
        if (texts.size() != i)
            throw platform::Error(
                given[i].first->get_name() + " needs " + given[texts.size()].first->get_name()
                + ": the programs read the title, the link caption and the link address in this order.");
        texts.push_back(*given[i].second);
    }
    return texts;
}

int brand(const BrandOptions& o)
{
    auto& services = platform::services();
    exestore::exebrand::BrandRequest request;
    // Runs before any file is read, so a wrong combination of options is reported first.
    request.texts = brandTexts(o);
    if (o.bannerOption->count()) {
        request.bannerJpeg = services.readFile(o.banner, exestore::kMaxBannerBytes);
        request.bannerName = o.banner;
    }
    const Bytes file = services.readFile(o.exe);
    // The whole result is built in memory. Whatever BrandImage refuses throws here, before the
    // target has been touched.
    const Bytes branded = exestore::exebrand::BrandImage(file, request, o.exe);

    const std::string target = o.output.empty() ? o.exe : o.output;
    // Must be asked before writing, since afterwards the target exists in either case.
    const bool existed = services.fileExists(target);
    // A replaced file keeps its own mode; a new one is a program like EXE.
    services.writeFile(target, branded, platform::WriteMode::Document);
    if (!existed) {
        std::error_code error;
        auto mode = std::filesystem::status(o.exe, error).permissions();
        if (!error)
            std::filesystem::permissions(target, mode, error);
        if (error)
            throw platform::Error("Cannot set the permissions of \"" + platform::absolutePath(target) + "\". "
                                  + error.message() + ".");
    }
    std::cout << "Wrote " << target << ":\n";
    // Inspects the bytes just written, without reading the target back. The result is not needed:
    // BrandImage has already decoded the banner and would have thrown.
    printBranding(exestore::exebrand::InspectImage(branded, target), std::cout);
    if (request.bannerJpeg)
        warnAboutSize(*request.bannerJpeg);
    return 0;
}

int show(const std::string& exe)
{
    const Bytes file = platform::services().readFile(exe);
    // A banner that cannot be shown gives exit code 1 even though the texts were printed. A
    // damaged file throws instead and is reported by main.
    return printBranding(exestore::exebrand::InspectImage(file, exe), std::cout) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Brands a copy of Pelmora or Ombrisk: banner picture, title, link caption and link address.\n"
                 "The banner and the texts are appended to the program file; the program reads them at start.",
                 "exebrand"};
    // Exactly one subcommand must be given, which is why main can take "not brand" to mean show.
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("exebrand ") + platform::kVersion);

    BrandOptions o;
    CLI::App* brandCommand = app.add_subcommand(
        "brand", "Write EXE (or OUT) with exactly the banner and texts given, replacing any earlier branding");
    brandCommand->add_option("EXE", o.exe, "Program file to brand")->required();
    o.bannerOption = brandCommand->add_option("--banner", o.banner, "JPEG picture shown as the banner");
    o.titleOption = brandCommand->add_option("--title", o.title, "Application title and window caption");
    o.captionOption = brandCommand->add_option("--caption", o.caption, "Caption of the website link");
    o.linkOption = brandCommand->add_option("--link", o.link, "Address the website link opens (http or https)");
    brandCommand->add_option("-o,--output", o.output, "File to write (default: EXE itself, replaced safely)");

    std::string showExe;
    CLI::App* showCommand = app.add_subcommand("show", "Print the branding that the program in EXE would show");
    showCommand->add_option("EXE", showExe, "Program file to read; it is never changed")->required();

    // The macro returns from main itself for a parse error, --help or --version, so nothing below
    // runs in those cases.
    CLI11_PARSE(app, argc, argv);
    try {
        return brandCommand->parsed() ? brand(o) : show(showExe);
    } catch (const platform::Error& e) {
        std::cerr << "exebrand: " << e.what() << "\n";
        return 1;
    }
}
