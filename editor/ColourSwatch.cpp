/*
 * Shows a colour field with an optional caption, and on a click opens a colour selector inside a
 * call-out box. The swatch listens to the selector it opened and copies every change into colour.
 * It then calls onColourChanged and repaints. Only the most recently opened selector is listened
 * to.
 */
#include "editor/ColourSwatch.h"

#include "ui/MonoFonts.h"
#include "ui/ThemeColours.h"

ColourSwatch::~ColourSwatch()
{
    if (openSelector != nullptr)
        openSelector->removeChangeListener (this);
}

void ColourSwatch::mouseDown (const juce::MouseEvent&)
{
    // A click while an earlier selector is still open stops listening to that one, so only the
    // newest selector can change the colour.
    if (openSelector != nullptr)
        openSelector->removeChangeListener (this);

    auto selector = std::make_unique<juce::ColourSelector> (juce::ColourSelector::showColourAtTop |
                                                            juce::ColourSelector::showSliders |
                                                            juce::ColourSelector::showColourspace);
    // The selector starts from the swatch's current colour, so opening it alone changes nothing.
    selector->setCurrentColour (colour);
    selector->setSize (selectorWidthPx, selectorHeightPx);
    selector->addChangeListener (this);
    openSelector = selector.get();

    // Walks up the ancestors to the first one whose component ID is contentRootId. The call-out is
    // then placed in that component's coordinates and scales with it.
    juce::Component* root = nullptr;

    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (c->getComponentID() == contentRootId)
        {
            root = c;
            break;
        }

    // Without such an ancestor, the area is given in screen coordinates and the box is launched
    // with a null parent, which places it on the desktop.
    const auto area = root != nullptr ? root->getLocalArea (this, getLocalBounds()) : getScreenBounds();
    // Ownership of the selector passes to the call-out box, and openSelector is only a
    // SafePointer. Once the box deletes the selector, the pointer reads nullptr.
    juce::CallOutBox::launchAsynchronously (std::move (selector), area, root);
}

void ColourSwatch::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* selector = dynamic_cast<juce::ColourSelector*> (source);

    // The swatch only listens to ColourSelectors, but the cast guards against any other
    // broadcaster.
    if (selector == nullptr)
        return;

    colour = selector->getCurrentColour();

    if (onColourChanged)
        onColourChanged (colour);

    repaint();
}

void ColourSwatch::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The field is inset by 1 px so the 1 px outline stays inside the bounds. jmax keeps it from
    // going negative on a component smaller than 2 px.
    const juce::Rectangle<float> field (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));

    g.setColour (colour);
    g.fillRoundedRectangle (field, cornerRadiusPx);
    g.setColour (ThemeColours::textSoftTranslucent);
    g.drawRoundedRectangle (field, cornerRadiusPx, 1.0f);

    if (label.isEmpty())
        return;

    // The caption takes a colour contrasting with the fill, so it stays readable on both light and
    // dark picks.
    g.setColour (colour.contrasting (0.8f));
    g.setFont (makeMonoBoldFont (captionFontHeight));
    g.drawText (label, juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centred, true);
}
