/*
 * Implements the app's LookAndFeel_V4 subclass. applyThemeColours copies the ThemeColours palette
 * into member fields and JUCE colour ids. The draw overrides then read those fields, or the
 * palette directly, to paint buttons, tick boxes, alert boxes, sliders, file rows and call-out
 * boxes. Several of them replace JUCE drawing that keeps dark-scheme colours whatever the theme.
 * Fonts resolve to an embedded face loaded once, falling back to the name from getMonoFontName,
 * and popup menu windows are passed to MenuClickChooser as they open.
 */
#include "ui/VornalisLookAndFeel.h"

#include "ui/ColourOps.h"
#include "ui/MenuClickChooser.h"
#include "ui/MonoFonts.h"
#include "ui/ThemeColours.h"

#include <BinaryData.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
    // Returns a null pointer when the resource is missing or empty, which makes resolveTypeface
    // fall back to the named mono font.
    juce::Typeface::Ptr loadEmbeddedRegularFace()
    {
        int sizeInBytes = 0;
        const auto* data = BinaryData::getNamedResource ("JetBrainsMonoRegular_ttf", sizeInBytes);

        if (data == nullptr || sizeInBytes <= 0)
            return {};

        return juce::Typeface::createSystemTypefaceFor (data, (size_t) sizeInBytes);
    }

    // JUCE's file rows show a file's size and date only when wider than this.
    constexpr int fileDetailsMinWidthPx = 450;

    // Covers the horizontal linear, bar, two-value and three-value styles; every other style
    // returns false, so callers use the width as the cross extent.
    bool isHorizontalStyle (juce::Slider::SliderStyle style) noexcept
    {
        return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar ||
               style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
    }
} // namespace

VornalisLookAndFeel::VornalisLookAndFeel()
{
    // Fills the colour fields before any drawing, since most draw methods read them.
    applyThemeColours();
}

VornalisLookAndFeel::~VornalisLookAndFeel() = default;

// Copies the palette into fields and colour ids; later palette changes reach them only through
// another call, except where a method reads ThemeColours directly.
void VornalisLookAndFeel::applyThemeColours()
{
    background = ThemeColours::background;
    grid = ThemeColours::grid;
    border = ThemeColours::border;
    accent = ThemeColours::accent;
    text = ThemeColours::text;
    textDim = ThemeColours::textDim;
    surface = ThemeColours::surface;

    setColour (juce::ResizableWindow::backgroundColourId, background);
    setColour (juce::Slider::thumbColourId, accent);
    setColour (juce::Slider::trackColourId, border);
    setColour (juce::Slider::backgroundColourId, grid);
    setColour (juce::Slider::textBoxTextColourId, text);
    setColour (juce::Slider::textBoxBackgroundColourId, surface);
    // A default juce::Colour is transparent, so the slider text box shows no outline.
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour());
    setColour (juce::Label::textColourId, text);
    setColour (juce::ToggleButton::textColourId, text);
    setColour (juce::ToggleButton::tickColourId, accent);
    setColour (juce::ToggleButton::tickDisabledColourId, textDim);
    setColour (juce::ComboBox::backgroundColourId, surface);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::outlineColourId, border);
    setColour (juce::ComboBox::buttonColourId, ColourOps::withAlpha (accent, 0x38));
    setColour (juce::ComboBox::arrowColourId, ColourOps::brighter (accent, 0.35));
    setColour (juce::PopupMenu::backgroundColourId, ColourOps::brighter (background, 0.08));
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, ColourOps::withAlpha (accent, 0x4c));
    setColour (juce::PopupMenu::highlightedTextColourId, text);
    setColour (juce::AlertWindow::backgroundColourId, background);
    setColour (juce::AlertWindow::textColourId, text);
    setColour (juce::AlertWindow::outlineColourId, surface);
    setColour (juce::TextEditor::backgroundColourId, surface);
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::highlightColourId, ColourOps::withAlpha (accent, 0x66));
    setColour (juce::TextEditor::outlineColourId, border);
    setColour (juce::TextEditor::focusedOutlineColourId, accent);
    setColour (juce::ListBox::backgroundColourId, surface);
    setColour (juce::ListBox::textColourId, text);
    setColour (juce::ListBox::outlineColourId, border);
    setColour (juce::TextButton::buttonColourId, accent);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, text);

    // LookAndFeel_V4 leaves these at its dark scheme's white text and dark fills, whatever the theme:
    // selected text, JUCE's own file chooser, whose names vanish on a light list, and the swatches'
    // colour selector.
    const auto listHighlight = ColourOps::withAlpha (accent, 0x4c);
    setColour (juce::TextEditor::highlightedTextColourId, text);
    setColour (juce::FileChooserDialogBox::titleTextColourId, text);
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, text);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, listHighlight);
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, text);
    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, surface);
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, text);
    setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, text);
    setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId, surface);
    setColour (juce::FileBrowserComponent::filenameBoxTextColourId, text);
    setColour (juce::ColourSelector::backgroundColourId, surface);
    setColour (juce::ColourSelector::labelTextColourId, text);
}

void VornalisLookAndFeel::preparePopupMenuWindow (juce::Component& newWindow)
{
    // Each popup menu window is handed to MenuClickChooser as JUCE prepares it.
    MenuClickChooser::watch (newWindow);
}

juce::Typeface::Ptr VornalisLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Not retried when it fails: a broken resource stays broken for the life of the process.
    static const juce::Typeface::Ptr embedded = loadEmbeddedRegularFace();
    // Once the embedded face has loaded, every font request gets that one face whatever its name.
    return resolveTypeface (font, embedded);
}

juce::Typeface::Ptr VornalisLookAndFeel::resolveTypeface (const juce::Font& font, const juce::Typeface::Ptr& embedded)
{
    if (embedded != nullptr)
        return embedded;

    // Fallback: a copy of the font keeps its size and style but takes the mono family name, and
    // the base look-and-feel resolves it.
    auto mono = font;
    mono.setTypefaceName (getMonoFontName());
    return juce::LookAndFeel::getTypefaceForFont (mono);
}

void VornalisLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool highlighted, bool)
{
    // The palette rather than the button's colour ids, so every text button follows the theme at once.
    const auto base = ThemeColours::controlBackground;
    // Inset by half a pixel so the 1 px outline lies on pixel centres inside the bounds.
    const auto area = button.getLocalBounds().toFloat().reduced (0.5f);
    // Hover brightens the fill; the pressed state is ignored.
    g.setColour (highlighted ? ColourOps::brighter (base, 0.1) : base);
    g.fillRoundedRectangle (area, 4.0f);

    // On an alert box the fill matches the box: an outline shows where its buttons are.
    if (button.findParentComponentOfClass<juce::AlertWindow>() != nullptr)
    {
        g.setColour (border);
        g.drawRoundedRectangle (area, 4.0f, 1.0f);
    }
}

void VornalisLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (makeMonoBoldFont (14.0f));
    g.setColour (readableText (accent, ThemeColours::controlBackground)); // the Dark and Light accents are too faint
    // One line only, shrunk to fit the button.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

void VornalisLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // Text is at most 15 px, else three quarters of the height: a 16 px high button gets 12 px
    // text and a 13.2 px tick box.
    const auto fontSize = juce::jmin (15.0f, (float) button.getHeight() * 0.75f);
    const auto tickSize = fontSize * 1.1f;

    // The box sits 4 px from the left, centred vertically.
    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickSize) * 0.5f, tickSize, tickSize,
                 button.getToggleState(), button.isEnabled(), highlighted, down);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (makeMonoFont (fontSize));

    // Only the label fades when disabled; the tick box was already drawn at full opacity.
    if (!button.isEnabled())
        g.setOpacity (0.5f);

    // Text starts 10 px after the tick box and may wrap over up to 10 lines.
    g.drawFittedText (button.getButtonText(),
                      button.getLocalBounds().withTrimmedLeft (juce::roundToInt (tickSize) + 10).withTrimmedRight (2),
                      juce::Justification::centredLeft, 10);
}

void VornalisLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                       float h, bool ticked, bool, bool, bool)
{
    const juce::Rectangle<float> box (x, y, w, h);
    g.setColour (grid);
    g.fillRoundedRectangle (box, 3.0f);

    // An unticked box is just the grid-coloured rounded square.
    if (!ticked)
        return;

    // The tick fills the box inset by 4 px; a box of 8 px or less leaves an empty area and no
    // tick.
    const auto tickArea = box.reduced (4.0f);
    if (tickArea.isEmpty())
        return;

    auto tick = getTickShape (0.75f);
    g.setColour (component.findColour (juce::ToggleButton::tickColourId));
    // The tick is stretched to fill the area, not kept in proportion.
    g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, false));
}

void VornalisLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                        juce::TextLayout& textLayout)
{
    // JUCE's own box draws a 130 px icon partly outside the window, under the title.
    // A window has square corners; the frame is in the border colour, as the surface colour of the
    // outline id vanishes against a dark editor.
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.setColour (border);
    g.drawRect (alert.getLocalBounds());

    // Icon and text share the area inside alertMarginPx.
    auto content = alert.getLocalBounds().reduced (alertMarginPx);
    const auto type = alert.getAlertType();

    // With no icon the text keeps the whole content area.
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        // The icon takes an alertIconSizePx square from the top-left, and alertIconGapPx more is
        // taken before the text.
        const auto area = content.removeFromLeft (alertIconSizePx).removeFromTop (alertIconSizePx).toFloat();
        content.removeFromLeft (alertIconGapPx);

        juce::Path icon;
        juce::juce_wchar glyph = '!';

        // Warning is a rounded triangle with '!'; every other type is a circle with 'i' for info
        // and '?' otherwise.
        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(),
                              area.getBottom());
            icon = icon.createPathWithRoundedCorners (3.0f);
        }
        else
        {
            icon.addEllipse (area);
            glyph = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
        }

        // The sign is cut out of the shape, so it shows the box's own background.
        juce::GlyphArrangement sign;
        // The warning sign sits in the lower three quarters of the triangle, where it is wider;
        // circle signs are inset 15% on every side.
        const auto signArea = type == juce::MessageBoxIconType::WarningIcon
                                  ? area.withTrimmedTop (area.getHeight() * 0.25f).withTrimmedBottom (1.0f)
                                  : area.reduced (area.getHeight() * 0.15f);
        sign.addFittedText (makeMonoBoldFont (signArea.getHeight()), juce::String::charToString (glyph),
                            signArea.getX(), signArea.getY(), signArea.getWidth(), signArea.getHeight(),
                            juce::Justification::centred, 1);
        // The glyph outlines are added to the shape, and even-odd filling leaves them as holes.
        sign.createPath (icon);
        icon.setUsingNonZeroWinding (false);

        // Warning icons and all other icons each take one fixed ARGB colour.
        g.setColour (juce::Colour (type == juce::MessageBoxIconType::WarningIcon ? alertWarningArgb : alertInfoArgb));
        g.fillPath (icon);
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The layout text fills what is left after the icon and gap.
    textLayout.draw (g, content.toFloat());
}

void VornalisLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                            juce::Slider& slider)
{
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    const auto horizontal = isHorizontalStyle (style);

    // Bar styles draw only a filled rectangle: horizontal from x to sliderPos, vertical from
    // sliderPos down to the bottom.
    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
    {
        g.setColour (slider.findColour (juce::Slider::trackColourId));
        g.fillRect (horizontal ? juce::Rectangle<float> (fx, fy + 0.5f, sliderPos - fx, fh - 1.0f)
                               : juce::Rectangle<float> (fx + 0.5f, sliderPos, fw - 1.0f, fy + fh - sliderPos));
        return;
    }

    const auto twoValue = style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical;
    const auto threeValue = style == juce::Slider::ThreeValueHorizontal || style == juce::Slider::ThreeValueVertical;

    // The track is a quarter of the cross extent, capped at 6 px: a 16 px high slider gets a 4 px
    // track.
    const auto trackWidth = juce::jmin (6.0f, (horizontal ? fh : fw) * 0.25f);
    const juce::PathStrokeType stroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // Vertical tracks run bottom to top, so the value fill grows upward.
    const juce::Point<float> start =
        horizontal ? juce::Point<float> (fx, fy + fh * 0.5f) : juce::Point<float> (fx + fw * 0.5f, fy + fh);
    const juce::Point<float> end =
        horizontal ? juce::Point<float> (fx + fw, start.y) : juce::Point<float> (start.x, fy);

    juce::Path backgroundTrack;
    backgroundTrack.startNewSubPath (start);
    backgroundTrack.lineTo (end);
    g.setColour (grid);
    g.strokePath (backgroundTrack, stroke);

    // Multi-value positions sit at half the slider's own size, without x or y, as LookAndFeel_V4 has them.
    const auto along = [&] (float pos)
    { return horizontal ? juce::Point<float> (pos, fh * 0.5f) : juce::Point<float> (fw * 0.5f, pos); };

    juce::Point<float> first, last;

    // Multi-value styles fill from the min thumb to the max (two-value) or the current value
    // (three-value); single-value styles fill from the track start to the thumb.
    if (twoValue || threeValue)
    {
        first = along (minSliderPos);
        last = along (threeValue ? sliderPos : maxSliderPos);
    }
    else
    {
        first = start;
        last = horizontal ? juce::Point<float> (sliderPos, fy + fh * 0.5f)
                          : juce::Point<float> (fx + fw * 0.5f, sliderPos);
    }

    juce::Path valueTrack;
    valueTrack.startNewSubPath (first);
    valueTrack.lineTo (last);
    // Gradient from a brighter accent at the fill's start to the plain accent at its end.
    g.setGradientFill (juce::ColourGradient (ColourOps::brighter (accent, 0.3), first, accent, last, false));
    g.strokePath (valueTrack, stroke);

    // Two-value sliders end here with no thumb; three-value ones get a thumb at the current value.
    if (twoValue)
        return;

    // The value is used as the full thumb diameter: a 16 px high horizontal slider gives an 8 px
    // thumb.
    const auto diameter = (float) getSliderThumbRadius (slider);
    g.setColour (ColourOps::brighter (accent, 0.5));
    // An outer disc in a brighter accent with a darker core 60% of its size.
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (last));
    g.setColour (ColourOps::darker (accent, 0.2));
    g.fillEllipse (juce::Rectangle<float> (diameter * 0.6f, diameter * 0.6f).withCentre (last));
}

juce::Label* VornalisLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The base creates the label; only its editing text colour is changed here.
    auto* box = juce::LookAndFeel_V4::createSliderTextBox (slider);

    // Typed into, the box keeps the text colour it shows otherwise; LookAndFeel_V4's editing colour is
    // its dark scheme's white, which vanishes on a light box.
    box->setColour (juce::Label::textWhenEditingColourId, box->findColour (juce::TextEditor::textColourId));
    return box;
}

void VornalisLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file,
                                              const juce::String& filename, juce::Image* icon,
                                              const juce::String& fileSizeDescription,
                                              const juce::String& fileTimeDescription, bool isDirectory,
                                              bool isItemSelected, int itemIndex,
                                              juce::DirectoryContentsDisplayComponent& list)
{
    // The base row is drawn with empty size and date strings so it draws neither, and they are
    // drawn here instead.
    juce::LookAndFeel_V4::drawFileBrowserRow (g, width, height, file, filename, icon, {}, {}, isDirectory,
                                              isItemSelected, itemIndex, list);

    // Size and date where JUCE puts them, but not in its fixed dark grey, which is lost on a dark list.
    if (width <= fileDetailsMinWidthPx || isDirectory)
        return;

    // Size fills 70% to 80% of the width less an 8 px gap, the date 80% to 8 px from the right: a
    // 600 px row puts size in 420 to 472 and date in 480 to 592.
    const auto sizeX = juce::roundToInt ((float) width * 0.7f);
    const auto dateX = juce::roundToInt ((float) width * 0.8f);

    // Selected rows use the highlighted text colour; others use the dim text made readable against
    // the surface.
    g.setColour (isItemSelected ? findColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId)
                                : readableText (textDim, surface));
    // The details font is half the row height.
    g.setFont ((float) height * 0.5f);
    g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
    g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
}

void VornalisLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                                    juce::Image& cachedImage)
{
    // LookAndFeel_V4 fills the box from its dark scheme in every theme; its shadow is kept.
    if (cachedImage.isNull())
    {
        cachedImage = {juce::Image::ARGB, box.getWidth(), box.getHeight(), true};
        juce::Graphics shadow (cachedImage);
        juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 8, {0, 2}).drawForPath (shadow, path);
    }

    // An opaque colour is set so the cached shadow image draws at full opacity.
    g.setColour (juce::Colours::black);
    g.drawImageAt (cachedImage, 0, 0);
    // A surface fill and a 2 px border stroke replace the base's fixed colours.
    g.setColour (surface);
    g.fillPath (path);
    g.setColour (border);
    g.strokePath (path, juce::PathStrokeType (2.0f));
}

int VornalisLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // Height for horizontal styles, width otherwise; the result is half of it capped at 12: 30 px
    // gives 12 and 16 px gives 8.
    const auto extent = isHorizontalStyle (slider.getSliderStyle()) ? slider.getHeight() : slider.getWidth();
    return juce::jmin (12, (int) ((float) extent * 0.5f));
}

void VornalisLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float startAngle, float endAngle, juce::Slider&)
{
    // Half the smaller side, in whole pixels, minus 4: 50 by 41 gives 20 - 4 = 16, and a side
    // under 10 px draws nothing.
    const auto radius = (float) (juce::jmin (width / 2, height / 2) - 4);
    if (radius <= 0.0f)
        return;

    const auto cx = (float) x + (float) width * 0.5f;
    const auto cy = (float) y + (float) height * 0.5f;
    // sliderPos is a 0 to 1 proportion mapped onto the start-to-end angle range.
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);

    g.setColour (grid);
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);

    juce::Path arc;
    // The arc runs along the disc's rim from the start angle to the value angle, stroked 4 px
    // wide.
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, startAngle, angle, true);
    g.setColour (accent);
    g.strokePath (arc, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    juce::Path pointer;
    // A 3 px bar from the rim inward over 60% of the radius, built pointing up at the origin, then
    // rotated by the value angle and moved to the centre.
    pointer.addRectangle (-1.5f, -radius, 3.0f, radius * 0.6f);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
    g.setColour (ColourOps::brighter (accent, 0.5));
    g.fillPath (pointer);
}
