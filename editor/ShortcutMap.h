#pragma once

#include "views/ISpectrumControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace UIController
{
    // The footer's toggle states that the shortcuts read before flipping one of them.
    struct PillState
    {
        bool frozen = false;
        bool primaryOn = false;
        bool secondaryOn = false;
        bool referenceOn = false;
        bool stereoOn = false;
    };
} // namespace UIController

/** The editor's keyboard table: seventeen remappable single-key actions (Shift selects the output
    variant of the first two), a press of Ctrl that flips the sidechain reference, a one-shot capture
    hook for the key-remapping tab, and the sidechain poll of the editor's timer. It knows nothing of
    the editor: every action is a callback the editor installs. Message thread only.

    Key codes are compared as the platform reports them, except that letters compare
    case-insensitively (X11 reports the typed character, 'r' for R) and a shifted digit symbol
    ('!' for Shift+1 on X11) counts as its digit when that digit key is held.
*/
struct ShortcutMap final
{
    static constexpr int numActions = 17;
    static constexpr int primaryIndex = 0;
    static constexpr int secondaryIndex = 1;
    static constexpr int referenceIndex = 2;
    static constexpr int ghostIndex = 3;
    static constexpr int freezeIndex = 4;
    static constexpr int holdIndex = 5;
    static constexpr int cycleModeIndex = 6;
    static constexpr int targetIndex = 12;
    static constexpr int viewModeIndex = 14;
    static constexpr int spectralColourIndex = 15;
    static constexpr int splitViewIndex = 16;

    struct Callbacks
    {
        std::function<bool()> hasSidechain;
        std::function<void (bool)> setSidechainAvailable;
        std::function<UIController::PillState()> getPillState;
        std::function<void (bool)> setFrozen;
        std::function<void()> clickPrimaryPill, clickSecondaryPill;
        std::function<void()> togglePrimaryOutput, toggleSecondaryOutput;
        std::function<void (bool)> setReference;
        std::function<void()> toggleGhost, toggleHold, toggleFullscreen;
        std::function<void()> cycleChannelMode, cycleSlope, cycleDecay, cycleOverlap, cycleFftOrder;
        std::function<void()> toggleTarget, togglePerformance, toggleViewMode, toggleSpectralColour, toggleSplitView;
    };

    ShortcutMap();

    static juce::String getActionName (int index);
    static const int (&getDefaultKeyCodes())[numActions];

    /** Upper-case for letters, the code unchanged otherwise: the form stored and compared. */
    static int normaliseKeyCode (int keyCode) noexcept;

    /** How a key is named to the user: "Tab", "Left", letters in upper case, other characters as
        typed, anything else as JUCE describes it. */
    static juce::String getKeyName (int code);

    /** The name of the key that runs an action now, or an empty string when its key runs a
        lower-index action instead (the first action with a code wins). */
    juce::String getLiveKeyName (int index) const;

    void setCallbacks (Callbacks&& newCallbacks);

    bool handleKeyPress (const juce::KeyPress& key);

    /** Reads Ctrl from juce::ModifierKeys::currentModifiers. */
    bool handleKeyStateChanged (bool isKeyDown);
    bool handleKeyStateChanged (bool isKeyDown, bool ctrlDown);

    void pollSidechain();

    int keyCodes[numActions];
    std::function<bool (const juce::KeyPress&)> captureHook;
    ISpectrumControls* freezeSource = nullptr;
    bool lastSidechainState = false;
    bool sidechainPolled = false;
    bool ctrlWasDown = false;

    /** Whether a key (by code) is held now; juce::KeyPress::isKeyCurrentlyDown unless a test
        replaces it. */
    std::function<bool (int)> isKeyCurrentlyDown;

private:
    int findAction (const juce::KeyPress& key, bool& shifted) const;
    void runAction (int index, bool shifted);

    Callbacks callbacks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShortcutMap)
};
