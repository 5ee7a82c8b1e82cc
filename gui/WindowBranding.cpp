// SPDX-License-Identifier: MIT
#include "WindowBranding.h"

#include "exestore/branding/Banner.h"
#include "exestore/store/ExeStore.h"
#include "exestore/store/StartupProtocol.h"
#include "gui/Dialogs.h"
#include "gui/LinkLabel.h"
#include "platform/Paths.h"
#include "platform/ProgramInfo.h"
#include "platform/Services.h"
#include "text/QtText.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <exception>

namespace sitekit::gui {

using platform::Bytes;
using namespace exestore; // the section store and the branding, which these steps drive

namespace {

std::optional<QStringList>& argumentsForTesting()
{
    static std::optional<QStringList> arguments;
    return arguments;
}

} // namespace

void ApplyBranding(const BrandingInfo& branding, const BrandingTargets& targets)
{
    if (!branding.title)
        return;
    const QString title = sitekit::text::toQString(*branding.title);
    // The application name, not the display name: on X11 Qt appends an
    // explicit display name to every window's caption.
    QCoreApplication::setApplicationName(title);
    if (targets.mainWindow) {
        // Qt reads "[*]" in a caption as the place of its modified mark;
        // doubled, it shows as written.
        targets.mainWindow->setWindowTitle(QString(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
    }
    if (targets.heading) {
        targets.heading->setTextFormat(Qt::PlainText);
        targets.heading->setText(title);
    }

    if (!branding.linkCaption)
        return;
    // The link shows its caption as written, never as markup.
    if (targets.linkLabel)
        targets.linkLabel->setText(sitekit::text::toQString(*branding.linkCaption));

    if (!branding.linkAddress)
        return;
    if (targets.linkAddress)
        *targets.linkAddress = sitekit::text::toQString(*branding.linkAddress);
}

void LoadBrandingTexts(const BrandingTargets& targets)
{
    // Branding is the distributor's decoration: a program without it, or with
    // a damaged one, is still the whole program, so nothing is reported.
    try {
        // The banner is read from the same image right after; loading the
        // program file once serves both instead of reading it twice at start.
        if (OwnImage().empty())
            LoadOwnImage();
        ApplyBranding(BrandingFromText(TrailerTextOf(OwnImage())), targets);
    } catch (const std::exception&) {
    }
}

void ShowBanner(QLabel& image, BannerFit fit)
{
    const platform::Bytes section = ReadImageSection(kBannerSection);
    if (section.empty())
        return;
    // Decoded only as far as the window shows it: a picture far larger than
    // the area costs no more than one of its size.
    const QPixmap picture = QPixmap::fromImage(DecodeBanner(
        section, fit == BannerFit::Stretched ? exestore::JpegFit::Cover : exestore::JpegFit::Centre, image.size()));
    if (fit == BannerFit::Stretched) {
        image.setScaledContents(true);
    } else {
        image.setScaledContents(false);
        image.setAlignment(Qt::AlignCenter);
    }
    image.setPixmap(picture);
}

void LoadBanner(QLabel& image, BannerFit fit, BannerReplacement replacement)
{
    try {
        ShowBanner(image, fit);
    } catch (const std::exception& e) {
        // Nothing in the window can remove the banner: the box says how to
        // put another one in its place.
        const QString how = replacement == BannerReplacement::ExebrandOrArgument
            ? QCoreApplication::translate("sitekit::gui",
                                          "To replace it, start the program with a JPEG picture "
                                          "as its one argument, or store one with exebrand.")
            : QCoreApplication::translate("sitekit::gui", "To replace it, store a JPEG picture with exebrand.");
        // A modal box here would come up before the window and hold up its
        // creation; queued, it comes up over the shown window instead. A
        // process that is asked to end at start-up never runs its event loop
        // and so never shows it.
        QPointer<QWidget> window = image.window();
        const QString text = QCoreApplication::translate("sitekit::gui",
                                                         "The banner stored in this program cannot be shown, so "
                                                         "the program runs without it. %1 %2")
                                 .arg(QString::fromUtf8(e.what()), how);
        QTimer::singleShot(0, window, [window, text] {
            if (window)
                sitekit::gui::dialogs::showError(window, text);
        });
    }
}

void OpenWebsiteLink(QWidget* window, const QString& address)
{
    const std::string link = sitekit::text::toBytes(address);
    if (platform::isWebAddress(link))
        sitekit::gui::dialogs::openInBrowser(window, link);
}

QStringList ProgramArguments()
{
    if (argumentsForTesting())
        return *argumentsForTesting();
    return QCoreApplication::arguments().mid(1);
}

void SetProgramArgumentsForTesting(std::optional<QStringList> arguments)
{
    argumentsForTesting() = std::move(arguments);
}

std::optional<QString> BannerFileToEmbed()
{
    const QStringList arguments = ProgramArguments();
    if (arguments.size() != 1 || arguments.front() == QLatin1String(kCleanUpArgument))
        return std::nullopt;
    const std::string program = platform::fileNameOf(platform::services().executablePath());
    if (UpperAscii(program) == UpperAscii(kSwapCopyName))
        return std::nullopt;
    return arguments.front();
}

void EmbedBannerFromFile(const QString& fileName)
{
    // A relative name is relative to the folder the user started the program
    // in, not to the program's own folder, which the start-up protocol made
    // current.
    const std::string name = platform::fromStartFolder(QFile::encodeName(fileName).toStdString());
    const Bytes picture = ReadWholeFile(name, kMaxBannerBytes);
    const Bytes banner = ScrambledBanner(picture, "\"" + platform::absolutePath(name) + "\"");
    // Decoded as every later start decodes it, before anything is written: a
    // file the programs cannot show is never stored.
    try {
        exestore::decodeJpeg(picture, exestore::JpegFit::Cover, kPelmoraBannerArea);
    } catch (const platform::Error& e) {
        throw platform::Error(sitekit::text::toBytes(
            QCoreApplication::translate("sitekit::gui",
                                        "\"%1\" was not stored as the banner: it is no JPEG picture the program can "
                                        "show. %2")
                .arg(QFile::decodeName(platform::absolutePath(name).c_str()), QString::fromUtf8(e.what()))));
    }
    auto& sys = platform::services();
    if (platform::isInstalledProgram()) {
        const std::string copy = StoreSectionInUsersCopy(kBannerSection, banner);
        sitekit::gui::dialogs::showApplicationNotice(
            nullptr,
            QCoreApplication::translate("sitekit::gui",
                                        "This program is installed and is never changed. "
                                        "The banner was stored in your own copy of it, "
                                        "\"%1\", which runs from now on when you start "
                                        "the program.")
                .arg(QFile::decodeName(copy.c_str())));
        // As at any start through the protocol: the program ends either way.
        platform::succeeded([&] { sys.startProgram(copy, ""); });
        sys.requestQuit();
        QCoreApplication::exit(0);
        return;
    }
    StoreImageSection(kBannerSection, banner);
    RestartThroughSwap();
    // The swap copy waits for this process's file: end the event loop now,
    // before another timer or user event is handled.
    if (platform::services().quitRequested())
        QCoreApplication::exit(0);
}

} // namespace sitekit::gui
