#include "editor/ModifierKeyRouter.h"

namespace
{
    juce::Array<ModifierKeyRouter*>& routers()
    {
        static juce::Array<ModifierKeyRouter*> all;
        return all;
    }

    // Keyboard modifiers as last reported, shared by every editor of the process.
    juce::ModifierKeys& lastModifiers()
    {
        static juce::ModifierKeys last;
        return last;
    }
} // namespace

ModifierKeyRouter::ModifierKeyRouter (juce::Component& ownerToServe, Handler handlerToCall)
    : owner (ownerToServe)
    , handler (std::move (handlerToCall))
{
    // A release that no editor heard (the last one closed while Ctrl was held) must not make the
    // next editor's first press look like no change.
    if (routers().isEmpty())
        lastModifiers() = {};

    routers().add (this);
    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

ModifierKeyRouter::~ModifierKeyRouter()
{
    detach();
}

void ModifierKeyRouter::detach()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    routers().removeFirstMatchingValue (this);
}

void ModifierKeyRouter::modifiersChanged (const juce::ModifierKeys& modifiers)
{
    const auto keys = modifiers.withoutMouseButtons();

    if (keys == lastModifiers())
        return;

    lastModifiers() = keys;

    // A copy: a handler may close an editor and with it a router.
    const auto targets = routers();

    for (auto* router : targets)
        if (routers().contains (router) && router->handler)
            router->handler (keys, router->owner.hasKeyboardFocus (true));
}

void ModifierKeyRouter::mouseMove (const juce::MouseEvent& e)
{
    modifiersChanged (e.mods);
}

void ModifierKeyRouter::mouseEnter (const juce::MouseEvent& e)
{
    modifiersChanged (e.mods);
}

void ModifierKeyRouter::mouseExit (const juce::MouseEvent& e)
{
    modifiersChanged (e.mods);
}
