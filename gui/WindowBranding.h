// SPDX-License-Identifier: MIT
#pragma once
// The branding steps that both main windows run in their FormCreate, the
// website link and Pelmora's banner embedding, written once so that the two
// programs behave alike.

#include "exestore/branding/Branding.h"

#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QWidget;

namespace sitekit::gui {

class ClickableLabel;

// Where a window shows its branding texts; a null label is skipped.
using exestore::BrandingInfo;

struct BrandingTargets {
    QWidget* mainWindow = nullptr;
    QLabel* heading = nullptr; // Ombrisk's Label56
    ClickableLabel* linkLabel = nullptr;
    QString* linkAddress = nullptr;
};

// Applies the fields in order (title to the application title, the window's
// caption and the heading; link caption; link address) and stops at the first
// field the branding does not have.
void ApplyBranding(const BrandingInfo& branding, const BrandingTargets& targets);

// LoadBranding on the running executable, then ApplyBranding. Any failure is
// dropped: what was applied stays, the rest keeps its designed value.
void LoadBrandingTexts(const BrandingTargets& targets);

enum class BannerFit {
    Stretched, // filling the image control
    Centred,   // at its own size, centred
};

// Shows the banner section of the running executable in the label; without a
// banner the label stays as it is. Throws platform::Error when the section
// holds no picture or the executable cannot be read.
void ShowBanner(QLabel& image, BannerFit fit);

// How the user of a program can put another banner in place.
enum class BannerReplacement {
    Exebrand,           // only with exebrand
    ExebrandOrArgument, // also with a picture as the program's one argument
};

// ShowBanner for FormCreate: a failure is shown in the application's error
// box once the event loop runs, saying how to replace the banner, so the
// window is still created and shown, without banner, and the box never holds
// up its creation.
void LoadBanner(QLabel& image, BannerFit fit, BannerReplacement replacement = BannerReplacement::Exebrand);

// Opens the link address in the browser, as one argument; anything that is
// not an http or https address (none at all included) opens nothing. When no
// browser can be started, a box over the window says so.
void OpenWebsiteLink(QWidget* window, const QString& address);

// The command-line arguments after the program name.
QStringList ProgramArguments();
// Tests stand in their own arguments; nothing restores the real ones.
void SetProgramArgumentsForTesting(std::optional<QStringList> arguments);

// The banner file Pelmora is to store: exactly one argument, other than the
// clean-up argument "deltemp" (compared case-sensitively). Never in the swap
// copy: its one argument names the program to replace, and should the copy
// start normally (a name it refuses), storing that file would restart the
// copy over itself again and again.
std::optional<QString> BannerFileToEmbed();

// Stores the file as the banner section and restarts through the swap copy;
// the event loop ends once the restart is under way. A relative name
// resolves in the executable's folder. Throws platform::Error when the file
// cannot be read (only a regular file of at most kMaxBannerBytes is), is no
// JPEG picture that decodes (decoded as the windows decode it), cannot
// be kept as a banner (see ScrambledBanner), or the swap copy cannot be
// written; then nothing is written and nothing restarts.
void EmbedBannerFromFile(const QString& fileName);

} // namespace sitekit::gui
