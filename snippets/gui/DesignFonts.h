// SPDX-License-Identifier: MIT
#pragma once
// The windows are laid out, pixel for pixel, for the small bitmap sans font of
// their design, which this system does not have. A sans font of similar
// metrics stands in for it, so the fixed-size labels keep their texts whole.

#include <QFont>

class QWidget;

namespace snippets {

// Safe to call more than once; call before the first window is set up.
void registerDesignFontSubstitutes();

// The font of the design, 11 pixels of "MS Sans Serif", which the controls
// of the main window inherit from it.
QFont designFont();

// The .ui files give font sizes in points only; a control whose text has a
// size of its own in the design carries it, in pixels, as the dynamic
// property "pixelSize". Sets those sizes on the fonts of root's children;
// call after the controls are made, root's font already set.
void applyDesignPixelSizes(QWidget& root);

} // namespace snippets
