#pragma once
// The windows are laid out, pixel for pixel, for the small bitmap sans font of
// their design, which this system does not have. A sans font of similar
// metrics stands in for it, so the fixed-size labels keep their texts whole.

namespace snippets {

// Safe to call more than once; call before the first window is set up.
void registerDesignFontSubstitutes();

} // namespace snippets
