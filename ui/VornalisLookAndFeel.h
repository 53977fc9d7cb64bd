#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The product's look-and-feel: the palette as JUCE's colour scheme, JUCE's text buttons, toggle
    buttons, tick boxes, sliders, alert boxes, file rows and call-out boxes in the product's style,
    and every font in the embedded JetBrains Mono Regular face. One instance per process, shared
    through VornalisLnfHolder.
*/
class VornalisLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    VornalisLookAndFeel();
    ~VornalisLookAndFeel() override;

    /** Takes the current palette into the colour members and JUCE's colour ids. Repaints nothing;
        until it is called after a theme change, JUCE's own windows keep the old colours.
    */
    void applyThemeColours();

    /** The embedded face for every font when it loaded, else the font renamed to the installed
        monospace family and resolved by JUCE. Decided once per process.
    */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour, bool highlighted,
                               bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
    void drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked,
                      bool enabled, bool highlighted, bool down) override;

    /** A rounded box with the icon inside its top left corner, clear of the text to its right. The
        icon colours read on the background of every theme. */
    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;

    static constexpr int alertMarginPx = 20;
    static constexpr int alertIconSizePx = 32;
    static constexpr int alertIconGapPx = 16;
    static constexpr juce::uint32 alertWarningArgb = 0xffd9620b;
    static constexpr juce::uint32 alertInfoArgb = 0xff2f7fd8;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    int getSliderThumbRadius (juce::Slider& slider) override;
    /** JUCE's box, whose text while typed into is the colour of its text when shown. */
    juce::Label* createSliderTextBox (juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float startAngle,
                           float endAngle, juce::Slider& slider) override;

    /** JUCE's file row, with the size and date in a colour that reads on the list in every theme. */
    void drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file,
                             const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent& list) override;

    /** JUCE's call-out box in the theme's surface and border colours. */
    void drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                   juce::Image& cachedImage) override;

    /** A click on a menu item chooses it also in the menu's first moments (MenuClickChooser). */
    void preparePopupMenuWindow (juce::Component& newWindow) override;

    /** The typeface choice with the embedded face given, so the fallback can be exercised while
        the resource is present. A null embedded face takes the installed monospace family.
    */
    juce::Typeface::Ptr resolveTypeface (const juce::Font& font, const juce::Typeface::Ptr& embedded);

private:
    // Copies of the palette, refreshed only by applyThemeColours.
    juce::Colour background, grid, border, accent, text, textDim, surface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornalisLookAndFeel)
};
