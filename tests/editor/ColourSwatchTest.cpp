/*
 * Tests ColourSwatch: a mouse down opens a CallOutBox holding a ColourSelector, placed inside the
 * component whose ID is ColourSwatch::contentRootId when that is an ancestor, and otherwise on the
 * desktop near the swatch. Picks reach onColourChanged and the swatch's colour with full alpha,
 * and a pick still queued when the swatch is destroyed is dropped. Render checks cover caption
 * contrast and the plain fill with its outline. Helpers find the box and close it, pumping
 * messages until it is gone.
 */
#include "ui/ControlTestSupport.h"

#include "editor/ColourSwatch.h"

using namespace controltest;

namespace
{
    constexpr int swatchWidth = 56;
    constexpr int swatchHeight = 30;

    // Searches only the direct children of parent, so the box must be an immediate child of the
    // content root.
    juce::CallOutBox* findCallOut (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                return box;

        return nullptr;
    }

    // Returns the first CallOutBox among the top-level desktop components, or nullptr when there
    // is none.
    juce::CallOutBox* findCallOutOnDesktop()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                return box;

        return nullptr;
    }

    juce::ColourSelector* selectorIn (juce::CallOutBox* box)
    {
        // The selector is taken to be the box's first child; any other child type gives nullptr.
        return box == nullptr ? nullptr : dynamic_cast<juce::ColourSelector*> (box->getChildComponent (0));
    }

    void closeCallOut (juce::CallOutBox* box)
    {
        // The box goes away only through the message loop after dismiss(), so a SafePointer tracks
        // it and the pump waits until it is null, leaving no box behind for the next test.
        juce::Component::SafePointer<juce::CallOutBox> safeBox (box);
        if (safeBox != nullptr)
            safeBox->dismiss();
        pumpUntil ([&] { return safeBox == nullptr; });
    }

    /** The editor's content root with a panel inside, as the preference panel sits. */
    struct ContentRoot
    {
        ContentRoot()
        {
            // The ID marks root as the content root the swatch looks for when placing its box.
            root.setComponentID (ColourSwatch::contentRootId);
            root.setSize (500, 500);
            root.addAndMakeVisible (panel);
            panel.setBounds (40, 50, 300, 300);
        }

        juce::Component root, panel;
    };
} // namespace

TEST (ColourSwatch, PicksArriveOpaqueAndAQueuedPickOutlivesTheSwatchHarmlessly)
{
    ContentRoot content;
    auto swatch = std::make_unique<ColourSwatch>();
    content.panel.addAndMakeVisible (*swatch);
    swatch->setBounds (20, 30, swatchWidth, swatchHeight);
    // Half-transparent orange: the 0x80 alpha lets the test show that the selector receives the
    // colour with alpha forced to 0xff.
    swatch->colour = juce::Colour (0x80ff8000);

    std::vector<juce::Colour> reported;
    swatch->onColourChanged = [&] (juce::Colour c) { reported.push_back (c); };

    swatch->mouseDown (eventAt (*swatch, 5.0f, 5.0f));
    auto* box = findCallOut (content.root);
    ASSERT_NE (box, nullptr) << "the box opens inside the content root, so it scales with the editor";
    // A SafePointer, so the later check can tell whether the selector still existed when the
    // queued pick was delivered.
    juce::Component::SafePointer<juce::ColourSelector> selector (selectorIn (box));
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getCurrentColour(), juce::Colour (0xffff8000)) << "the selector has no alpha";
    EXPECT_EQ (selector->getBounds().getWidth(), ColourSwatch::selectorWidthPx);
    EXPECT_EQ (selector->getBounds().getHeight(), ColourSwatch::selectorHeightPx);

    selector->setCurrentColour (juce::Colour (0x402040c0));
    // The selector's change reaches the swatch through the message loop, hence the pump.
    ASSERT_TRUE (pumpUntil ([&] { return !reported.empty(); }));
    EXPECT_EQ (reported, std::vector<juce::Colour>{juce::Colour (0xff2040c0)});
    EXPECT_EQ (swatch->colour, juce::Colour (0xff2040c0));

    // A pick still queued when the swatch goes (the panel closed under an open selector) must not
    // reach the freed swatch; ASan reports the use otherwise.
    selector->setCurrentColour (juce::Colours::red);
    swatch.reset();
    // Runs the loop for 30 ms so the queued red pick is delivered; reported staying at one entry
    // shows it never reached the freed swatch.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    ASSERT_NE (selector, nullptr) << "the selector lived to deliver its message, or the case proved nothing";
    EXPECT_EQ (reported.size(), 1u);

    closeCallOut (box);
}

TEST (ColourSwatch, OutsideTheContentRootTheBoxGoesOnTheDesktopBesideTheSwatch)
{
    ColourSwatch swatch;
    DesktopHost host (swatch, swatchWidth, swatchHeight); // a window of its own, taking turns with other tests
    ASSERT_TRUE (host.isMapped());
    swatch.mouseDown (eventAt (swatch, 5.0f, 5.0f));

    auto* box = findCallOutOnDesktop();
    ASSERT_NE (box, nullptr);
    // Expanding by 30 px leaves room for the box's arrow, so the box must lie within 30 px of the
    // swatch.
    EXPECT_TRUE (box->getScreenBounds().expanded (30).intersects (swatch.getScreenBounds()))
        << box->getScreenBounds().toString() << " is not beside " << swatch.getScreenBounds().toString();

    closeCallOut (box);
}

TEST (ColourSwatch, CaptionContrastsWithTheColour)
{
    struct Case
    {
        juce::uint32 colour;
        const char* caption;
        float captionBrightnessMin, captionBrightnessMax;
        const char* name;
    };

    // The brightness ranges force the caption to be dark on near-white and light on near-black.
    const Case cases[]{{0xfff0f0f0, "Prim", 0.0f, 0.35f, "light colour, dark caption"},
                       {0xff101010, "Sec", 0.65f, 1.0f, "dark colour, light caption"}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ColourSwatch swatch;
        swatch.setSize (swatchWidth, swatchHeight);
        swatch.colour = juce::Colour (c.colour);
        swatch.label = c.caption;
        const auto image = render (swatch);
        // The 8 px inset skips the outline; the pixel furthest from the fill is taken as the
        // caption's ink.
        const auto captionPixel = mostDistinctPixel (image, {8, 8, swatchWidth - 16, swatchHeight - 16}, swatch.colour);
        EXPECT_GE (captionPixel.getPerceivedBrightness(), c.captionBrightnessMin) << describe (captionPixel);
        EXPECT_LE (captionPixel.getPerceivedBrightness(), c.captionBrightnessMax) << describe (captionPixel);
    }

    ColourSwatch plain;
    plain.setSize (swatchWidth, swatchHeight);
    plain.colour = juce::Colour (0xff3080d0);
    const auto image = render (plain);
    // With a 4 px inset, 48 by 22 = 1056 pixels must all match the fill exactly (tolerance 0).
    EXPECT_EQ (countNear (image, plain.colour, 0, {4, 4, swatchWidth - 8, swatchHeight - 8}),
               (swatchWidth - 8) * (swatchHeight - 8))
        << "without a caption the inside is the colour alone";
    // The 1 px line is centred on the field's top edge at y 1, so it half covers rows 0 and 1.
    EXPECT_TRUE (pixelIs (image, swatchWidth / 2, 1,
                          over (plain.colour, ThemeColours::textSoftTranslucent.withMultipliedAlpha (0.5f)), 6))
        << "outline along the top";
}
