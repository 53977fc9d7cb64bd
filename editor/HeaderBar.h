#pragma once

#include "services/PresetManager.h"
#include "ui/HintManager.h"
#include "ui/Logo.h"
#include "ui/PillButton.h"
#include "ui/VerticalDivider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The bar at the top of the editor: logo, preset pill with its menu, SETTINGS and Help. Owns no
    service; it is handed the preset and hint managers and reports the rest through callbacks.
    Message thread only.
*/
class HeaderBar final : public juce::Component
{
public:
    static constexpr int itemHeightPx = 28;
    static constexpr int presetPillWidthPx = 120;
    static constexpr int dividerWidthPx = 12;
    static constexpr int iconPillWidthPx = 28;
    static constexpr int iconGapPx = 8;
    static constexpr float pillFontHeightPx = 14.0f;
    static constexpr float badgeSizePx = 6.0f;
    static constexpr int helpMenuMinWidthPx = 160;
    static constexpr float presetTextPaddingPx = 6.0f;

    // Preset menu item ids.
    static constexpr int initItemId = 1;
    static constexpr int saveItemId = 50;
    static constexpr int deleteItemId = 51;
    static constexpr int firstPresetItemId = 100;

    // Help menu item ids.
    static constexpr int aboutItemId = 1;
    static constexpr int updatesItemId = 2;
    static constexpr int manualItemId = 3;
    static constexpr int testSignalItemId = 4;

    /** onSettingsClicked becomes the SETTINGS pill's click; onTestSignalToggle answers the Help
        menu's "Test Signal..." item, the way into the test-signal panel. */
    HeaderBar (std::function<void()> onSettingsClicked, std::function<void()> onTestSignalToggle);
    ~HeaderBar() override;

    std::function<void()> onAbout;
    std::function<void()> onCheckForUpdates;
    std::function<void()> onOpenManual;
    std::function<void()> onSavePreset;
    /** After every load that made the preset current, "Init" included. */
    std::function<void (const juce::String& name)> onPresetLoaded;

    void setPresetManager (PresetManager* manager);
    void refreshPresetName();
    /** Shows a name on the preset pill, on one line: a name too wide for the pill is elided with
        "…", keeping the "*" that marks a modified preset. */
    void showPresetName (const juce::String& name, bool modified);
    void setHintManager (HintManager* manager);
    void setUpdateAvailable (bool available, const juce::String& version);

    /** The pills keep a copy of their tint: the editor calls this after every theme change. */
    void refreshColours();

    bool isUpdateAvailable() const noexcept { return updateAvailable; }
    const juce::String& getLatestVersion() const noexcept { return latestVersion; }

    /** The preset menu for a list as copied when it opens; no popup is involved. Names longer than
        a saved name can be are elided with "…", so a long file name cannot widen the menu beyond
        the window. */
    static juce::PopupMenu buildPresetMenu (const juce::Array<PresetManager::PresetEntry>& list,
                                            const juce::String& currentName, bool modified);
    juce::PopupMenu buildHelpMenu() const;

    /** The delete confirmation for a preset; "Delete" gives the result 1, "Cancel" 0. */
    static juce::MessageBoxOptions makeDeleteOptions (const juce::String& name, juce::Component* associated);

    void showPresetMenu();
    void showHelpMenu();

    /** list: the presets as they were when the menu opened. */
    void handlePresetMenuResult (int result, const juce::Array<PresetManager::PresetEntry>& list);
    void handleHelpMenuResult (int result);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    PillButton& getPresetPill() noexcept { return presetPill; }
    PillButton& getSettingsPill() noexcept { return settingsPill; }
    PillButton& getHelpPill() noexcept { return helpPill; }
    Logo& getLogo() noexcept { return logo; }

private:
    void updatePresetPillText();
    void confirmDelete (const PresetManager::PresetEntry& entry);
    static void deleteConfirmed (juce::Component::SafePointer<HeaderBar> bar, const PresetManager::PresetEntry& entry,
                                 int result);

    // Destroyed in reverse: the children and the version go first, the hint handle, then the callbacks.
    std::function<void()> testSignalToggle;
    PresetManager* presetManager = nullptr;
    HintManager* hintManager = nullptr;
    HintManager::HintHandle hoverHint;
    bool updateAvailable = false;
    juce::String presetName{PresetManager::initPresetName};
    bool presetModified = false;

    Logo logo;
    PillButton presetPill;
    VerticalDivider divider;
    PillButton calibrationPill; // built and kept hidden: the Help menu opens the test-signal panel
    PillButton settingsPill;
    PillButton helpPill;
    juce::String latestVersion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
