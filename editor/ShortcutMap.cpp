/*
 * Maps key presses to seventeen actions and runs the callback the editor installed for each.
 * handleKeyPress first gives a pending captureHook the key, once; otherwise findAction finds the
 * lowest-index action bound to the key's normalised code, with a fallback for shifted digits, and
 * runAction dispatches by index. Shift picks the output toggles for the first two actions.
 * handleKeyStateChanged flips the reference only when Ctrl goes down, tracked in ctrlWasDown, and
 * pollSidechain reports sidechain presence on the first poll and on each change.
 */
#include "editor/ShortcutMap.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace
{
    // Indexed by action: the order must match runAction's cases and the index constants in the
    // header.
    const char* const actionNames[ShortcutMap::numActions]{
        "Primary",    "Secondary",   "Reference",   "Ghost",          "Freeze",    "Hold",
        "Cycle Mode", "Cycle Slope", "Cycle Decay", "Cycle Overlap",  "Cycle FFT", "Fullscreen",
        "Target",     "Performance", "View Mode",   "Spectral Color", "Split View"};

    // One default per action, in actionNames order; letters are upper-case, the form
    // normaliseKeyCode compares.
    const int defaultKeyCodes[ShortcutMap::numActions]{'1', '2', 'R', 'G', 'Z', 'H', 9,   'S', 'D',
                                                       'O', 'F', 'W', 'T', 'P', 'V', 'C', 'X'};

    // What Shift plus a digit key types on a US layout, for when the digit key is already up by the
    // time the event is handled. Other layouts are covered by asking whether the digit key is down.
    constexpr const char* usShiftedDigits = ")!@#$%^&*("; // index = digit

    // Skips empty std::function callbacks, so the editor may install only some of them.
    template <typename Fn, typename... Args> void callIfSet (const Fn& fn, Args&&... args)
    {
        if (fn)
            fn (std::forward<Args> (args)...);
    }
} // namespace

// Tests can replace this member to fake held keys.
ShortcutMap::ShortcutMap()
    : isKeyCurrentlyDown ([] (int code) { return juce::KeyPress::isKeyCurrentlyDown (code); })
{
    std::copy (std::begin (defaultKeyCodes), std::end (defaultKeyCodes), std::begin (keyCodes));
}

juce::String ShortcutMap::getActionName (int index)
{
    if (index < 0 || index >= numActions)
        return {};

    return actionNames[index];
}

const int (&ShortcutMap::getDefaultKeyCodes())[ShortcutMap::numActions]
{
    return defaultKeyCodes;
}

int ShortcutMap::normaliseKeyCode (int keyCode) noexcept
{
    // Only ASCII lower-case letters fold; for example 'r' (114) becomes 'R' (82).
    if (keyCode >= 'a' && keyCode <= 'z')
        return keyCode - 'a' + 'A';

    return keyCode;
}

juce::String ShortcutMap::getKeyName (int code)
{
    // JUCE's key codes are constants defined at run time, so the table is built on first use.
    static const std::pair<int, const char*> namedKeys[]{
        {juce::KeyPress::backspaceKey, "Bksp"}, {juce::KeyPress::tabKey, "Tab"},
        {juce::KeyPress::returnKey, "Return"},  {juce::KeyPress::spaceKey, "Space"},
        {juce::KeyPress::deleteKey, "Del"},     {juce::KeyPress::upKey, "Up"},
        {juce::KeyPress::downKey, "Down"},      {juce::KeyPress::leftKey, "Left"},
        {juce::KeyPress::rightKey, "Right"}};

    for (const auto& [namedCode, name] : namedKeys)
        if (code == namedCode)
            return name;

    // Named keys are checked first; printable ASCII is shown as its upper-cased character, for
    // example 'q' gives "Q".
    if (code >= 33 && code <= 126)
        return juce::String::charToString ((juce::juce_wchar) code).toUpperCase();

    return juce::KeyPress (code).getTextDescription();
}

juce::String ShortcutMap::getLiveKeyName (int index) const
{
    if (index < 0 || index >= numActions)
        return {};

    const int code = normaliseKeyCode (keyCodes[index]);

    // An earlier action with the same normalised code takes the key in findAction, so this one is
    // shown empty. For example, with keyCodes[2] = 'R' and keyCodes[3] = 'r', index 3 returns "".
    for (int i = 0; i < index; ++i)
        if (normaliseKeyCode (keyCodes[i]) == code)
            return {};

    return getKeyName (code);
}

void ShortcutMap::setCallbacks (Callbacks&& newCallbacks)
{
    callbacks = std::move (newCallbacks);
}

int ShortcutMap::findAction (const juce::KeyPress& key, bool& shifted) const
{
    const int code = normaliseKeyCode (key.getKeyCode());
    shifted = key.getModifiers().isShiftDown();

    // The first match wins, so a duplicate binding resolves to the lowest index.
    for (int i = 0; i < numActions; ++i)
        if (normaliseKeyCode (keyCodes[i]) == code)
            return i;

    if (!shifted)
        return -1;

    // A shifted digit arrives as the symbol it types; map it back to the Primary or Secondary key.
    for (int i : {primaryIndex, secondaryIndex})
    {
        const int bound = keyCodes[i];

        // Only digit bindings have a shifted symbol; a bound '1' looks up usShiftedDigits[1].
        if (bound < '0' || bound > '9')
            continue;

        // The null check allows a test to clear isKeyCurrentlyDown.
        if (code == usShiftedDigits[bound - '0'] || (isKeyCurrentlyDown && isKeyCurrentlyDown (bound)))
        {
            // The lower index still wins when another action owns the same digit.
            for (int j = 0; j < i; ++j)
                if (normaliseKeyCode (keyCodes[j]) == bound)
                    return j;

            return i;
        }
    }

    return -1;
}

bool ShortcutMap::handleKeyPress (const juce::KeyPress& key)
{
    if (captureHook)
    {
        // The hook is moved out and cleared before it runs, so it fires once and may install a new
        // hook during its call without that hook being wiped.
        auto hook = std::move (captureHook);
        captureHook = nullptr;
        return hook (key);
    }

    bool shifted = false;
    const int index = findAction (key, shifted);

    if (index < 0)
        return false;

    runAction (index, shifted);
    return true;
}

void ShortcutMap::runAction (int index, bool shifted)
{
    auto& c = callbacks;

    switch (index)
    {
    case 0:
        callIfSet (shifted ? c.togglePrimaryOutput : c.clickPrimaryPill);
        break;
    case 1:
        callIfSet (shifted ? c.toggleSecondaryOutput : c.clickSecondaryPill);
        break;
    case 2:
        // Acts only with a sidechain present and all three callbacks set; it reads the current
        // state and sets its opposite.
        if (c.hasSidechain && c.hasSidechain() && c.setReference && c.getPillState)
            c.setReference (!c.getPillState().referenceOn);
        break;
    case 3:
        callIfSet (c.toggleGhost);
        break;
    case 4:
        // Freeze reads its state from freezeSource, not the pill state, and does nothing without
        // one.
        if (freezeSource != nullptr && c.setFrozen)
            c.setFrozen (!freezeSource->isFrozen());
        break;
    case 5:
        callIfSet (c.toggleHold);
        break;
    case 6:
        callIfSet (c.cycleChannelMode);
        break;
    case 7:
        callIfSet (c.cycleSlope);
        break;
    case 8:
        callIfSet (c.cycleDecay);
        break;
    case 9:
        callIfSet (c.cycleOverlap);
        break;
    case 10:
        callIfSet (c.cycleFftOrder);
        break;
    case 11:
        callIfSet (c.toggleFullscreen);
        break;
    case 12:
        callIfSet (c.toggleTarget);
        break;
    case 13:
        callIfSet (c.togglePerformance);
        break;
    case 14:
        callIfSet (c.toggleViewMode);
        break;
    case 15:
        callIfSet (c.toggleSpectralColour);
        break;
    case 16:
        callIfSet (c.toggleSplitView);
        break;
    default:
        break;
    }
}

bool ShortcutMap::handleKeyStateChanged (bool isKeyDown)
{
    return handleKeyStateChanged (isKeyDown, juce::ModifierKeys::currentModifiers.isCtrlDown());
}

bool ShortcutMap::handleKeyStateChanged (bool isKeyDown, bool ctrlDown)
{
    // Without both callbacks it returns false and leaves ctrlWasDown unchanged.
    if (!callbacks.hasSidechain || !callbacks.setReference)
        return false;

    const bool sidechain = callbacks.hasSidechain();

    // Only the press edge flips, so holding Ctrl across several key-state events flips once. A
    // missing getPillState counts as off, so the reference is set on.
    if (ctrlDown && !ctrlWasDown && sidechain)
        callbacks.setReference (!(callbacks.getPillState ? callbacks.getPillState().referenceOn : false));

    // Updated even with no sidechain, so a sidechain that appears while Ctrl is held causes no
    // flip.
    ctrlWasDown = ctrlDown;
    // Claims key-down events while Ctrl is held.
    return isKeyDown && ctrlDown;
}

void ShortcutMap::pollSidechain()
{
    if (!callbacks.hasSidechain)
        return;

    const bool present = callbacks.hasSidechain();

    // sidechainPolled forces a first report even when presence matches the initial false.
    if (present != lastSidechainState || !sidechainPolled)
    {
        sidechainPolled = true;
        lastSidechainState = present;
        callIfSet (callbacks.setSidechainAvailable, present);
    }
}
