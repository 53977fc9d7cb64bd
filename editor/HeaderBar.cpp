/*
 * Builds the editor's top bar and turns its pills into momentary buttons that open menus or run
 * callbacks. The preset pill shows the current preset's name, elided to fit the pill's laid-out
 * width. Its menu is built from a copy of the preset list, and that copy travels with the async
 * result, so item ids are read against the list the user actually saw. Every async callback holds
 * a SafePointer, because the bar may be gone before a menu or the delete box answers. Hover hints
 * work only after setHintManager has attached the bar as a mouse listener to the pills.
 */
#include "editor/HeaderBar.h"

#include "ui/ControlLook.h"
#include "ui/MonoFonts.h"
#include "ui/ThemeColours.h"
#include "ui/VornalisLnfHolder.h"

namespace
{
    constexpr const char* gearSvg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path fill="#000000" fill-rule="evenodd" d=")"
        R"(M11.71,6.50 L13.45,7.24 L13.45,8.77 L11.71,9.50 L11.15,10.46 L11.39,12.33 L10.06,13.10 L8.56,11.96 )"
        R"(L7.44,11.96 L5.94,13.10 L4.61,12.33 L4.85,10.46 L4.29,9.50 L2.55,8.77 L2.55,7.24 L4.29,6.50 L4.85,5.54 )"
        R"(L4.61,3.67 L5.94,2.90 L7.44,4.04 L8.56,4.04 L10.06,2.90 L11.39,3.67 L11.15,5.54 Z )"
        R"(M 10,8 A 2,2,0,0,0,6,8 A 2,2,0,0,0,10,8 Z"/></svg>)";

    constexpr const char* questionMarkSvg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 13">)"
        R"(<path d="M2,3.5 C2,1 8,1 8,4 C8,6.5 5,6.5 5,9" fill="none" stroke="#000000" stroke-width="1.5" )"
        R"(stroke-linecap="round" stroke-linejoin="round"/><circle cx="5" cy="12" r="1.2" fill="#000000"/></svg>)";

    constexpr juce::uint8 bottomLineAlpha = 0x4c;
    constexpr float badgeInsetRightPx = 8.0f;
    constexpr float badgeInsetTopPx = 2.0f;

    // Clicking no longer flips the toggle state, and the state is cleared, so a pill never stays
    // lit after it opens its menu or runs its callback.
    void makeMomentary (PillButton& pill)
    {
        pill.setClickingTogglesState (false);
        pill.setToggleState (false, juce::dontSendNotification);
    }
} // namespace

HeaderBar::HeaderBar (std::function<void()> onSettingsClicked, std::function<void()> onTestSignalToggle)
    : testSignalToggle (std::move (onTestSignalToggle))
    , presetPill (PresetManager::initPresetName, ThemeColours::textMuted, pillFontHeightPx)
    , calibrationPill ("CAL", ThemeColours::textMuted, pillFontHeightPx)
    , settingsPill ("SETTINGS", ThemeColours::textMuted, pillFontHeightPx)
    , helpPill ("Help", ThemeColours::textMuted, pillFontHeightPx)
{
    addAndMakeVisible (logo);

    makeMomentary (presetPill);
    presetPill.onClick = [this] { showPresetMenu(); };
    addAndMakeVisible (presetPill);

    addAndMakeVisible (divider);

    settingsPill.setIconSvg (gearSvg);
    makeMomentary (settingsPill);
    settingsPill.onClick = std::move (onSettingsClicked);
    addAndMakeVisible (settingsPill);

    helpPill.setIconSvg (questionMarkSvg);
    makeMomentary (helpPill);
    helpPill.onClick = [this] { showHelpMenu(); };
    addAndMakeVisible (helpPill);
}

HeaderBar::~HeaderBar()
{
    // Undoes the listener registrations made by setHintManager; the calibration pill never gets
    // one, so it is left out.
    for (auto* pill : {&presetPill, &settingsPill, &helpPill})
        pill->removeMouseListener (this);
}

void HeaderBar::setPresetManager (PresetManager* manager)
{
    presetManager = manager;
    refreshPresetName();
}

void HeaderBar::refreshPresetName()
{
    if (presetManager == nullptr)
        return;

    showPresetName (presetManager->currentPresetName, presetManager->isModified());
}

void HeaderBar::showPresetName (const juce::String& name, bool modified)
{
    // An unchanged pair skips re-eliding; resized calls updatePresetPillText itself when only the
    // width changes.
    if (name == presetName && modified == presetModified)
        return;

    presetName = name;
    presetModified = modified;
    updatePresetPillText();
}

void HeaderBar::updatePresetPillText()
{
    const juce::String marker (presetModified ? "*" : "");
    const auto font = makeMonoBoldFont (pillFontHeightPx);
    // At the 120 px layout width this leaves 120 - 2 × 6 = 108 px for the name, minus the width of
    // "*" when modified, so the marker always survives elision.
    const auto width = (float) presetPill.getWidth() - 2.0f * presetTextPaddingPx - font.getStringWidthFloat (marker);
    presetPill.setButtonText (ControlLook::elide (presetName, font, width) + marker);
}

void HeaderBar::setHintManager (HintManager* manager)
{
    hintManager = manager;

    // Removing before adding keeps a second call from registering the bar twice; false means only
    // the pills' own events arrive, not their children's.
    for (auto* pill : {&presetPill, &settingsPill, &helpPill})
    {
        pill->removeMouseListener (this);
        pill->addMouseListener (this, false);
    }
}

void HeaderBar::setUpdateAvailable (bool available, const juce::String& version)
{
    // The badge is drawn in paintOverChildren, so a repaint is enough; the Help menu text reads
    // these fields each time the menu is built.
    if (available == updateAvailable && version == latestVersion)
        return;

    updateAvailable = available;
    latestVersion = version;
    repaint();
}

void HeaderBar::refreshColours()
{
    for (auto* pill : {&presetPill, &calibrationPill, &settingsPill, &helpPill})
    {
        pill->colour = ThemeColours::textMuted;
        pill->repaint();
    }
}

juce::PopupMenu HeaderBar::buildPresetMenu (const juce::Array<PresetManager::PresetEntry>& list,
                                            const juce::String& currentName, bool modified)
{
    juce::PopupMenu menu;
    // Init is always enabled and never ticked, even while it is the current preset.
    menu.addItem (initItemId, PresetManager::initPresetName, true, false);
    menu.addSeparator();

    // Item ids are firstPresetItemId plus the list index, so the third entry gets 102. A preset is
    // ticked only when it is current and unmodified.
    for (int i = 0; i < list.size(); ++i)
        menu.addItem (firstPresetItemId + i, PresetManager::shortenedName (list[i].name), true,
                      list[i].name == currentName && !modified);

    if (!list.isEmpty())
        menu.addSeparator();

    menu.addItem (saveItemId, "Save Preset...");
    // Disabled while Init is current.
    menu.addItem (deleteItemId, "Delete \"" + PresetManager::shortenedName (currentName) + "\"",
                  currentName != PresetManager::initPresetName, false);
    return menu;
}

juce::PopupMenu HeaderBar::buildHelpMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (aboutItemId, "About Vornalis");
    menu.addItem (updatesItemId, updateAvailable ? "Update available: " + latestVersion : "Check for Updates");
    menu.addSeparator();
    menu.addItem (manualItemId, "Manual");
    menu.addItem (testSignalItemId, "Test Signal...");
    return menu;
}

void HeaderBar::showPresetMenu()
{
    if (presetManager == nullptr)
        return;

    // Copied by value into the callback, so a result index still maps to the entry shown even if
    // the preset files change while the menu is open.
    auto list = presetManager->getPresetList();
    auto menu = buildPresetMenu (list, presetManager->currentPresetName, presetManager->isModified());

    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (&presetPill)
                            .withTargetScreenArea (presetPill.getScreenBounds())
                            .withMinimumWidth (presetPill.getWidth()),
                        [safeThis = juce::Component::SafePointer<HeaderBar> (this), list] (int result)
                        {
                            // Ignores the result when the bar was destroyed while the menu was
                            // open.
                            if (safeThis != nullptr)
                                safeThis->handlePresetMenuResult (result, list);
                        });
}

void HeaderBar::showHelpMenu()
{
    auto menu = buildHelpMenu();
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&helpPill).withMinimumWidth (helpMenuMinWidthPx),
        [safeThis = juce::Component::SafePointer<HeaderBar> (this)] (int result)
        {
            if (safeThis != nullptr)
                safeThis->handleHelpMenuResult (result);
        });
}

void HeaderBar::handlePresetMenuResult (int result, const juce::Array<PresetManager::PresetEntry>& list)
{
    if (presetManager == nullptr)
        return;

    // A dismissed menu returns 0, which matches none of the branches below.
    if (result == initItemId)
    {
        presetManager->loadInit();
        refreshPresetName();

        if (onPresetLoaded != nullptr)
            onPresetLoaded (PresetManager::initPresetName);
    }
    else if (result >= firstPresetItemId && result - firstPresetItemId < list.size())
    {
        const auto entry = list.getReference (result - firstPresetItemId);
        // A file that vanished or does not parse is not announced; one that holds only a view state
        // still became the current preset.
        const auto loaded = presetManager->loadPreset (entry);
        refreshPresetName();

        if (loaded.becameCurrent && onPresetLoaded != nullptr)
            onPresetLoaded (entry.name);
    }
    else if (result == saveItemId)
    {
        if (onSavePreset != nullptr)
            onSavePreset();
    }
    else if (result == deleteItemId)
    {
        // The item acts on the current preset found in a fresh list, not in the captured one; if
        // no entry has the current name, nothing is shown.
        for (const auto& entry : presetManager->getPresetList())
        {
            if (entry.name == presetManager->currentPresetName)
            {
                confirmDelete (entry);
                return;
            }
        }
    }
}

void HeaderBar::handleHelpMenuResult (int result)
{
    // A pointer to the chosen member lets one null check serve all four items; dismissal and
    // unknown ids return before it is used.
    const std::function<void()>* callback = nullptr;

    switch (result)
    {
    case aboutItemId:
        callback = &onAbout;
        break;
    case updatesItemId:
        callback = &onCheckForUpdates;
        break;
    case manualItemId:
        callback = &onOpenManual;
        break;
    case testSignalItemId:
        callback = &testSignalToggle;
        break;
    default:
        return;
    }

    if (*callback != nullptr)
        (*callback)();
}

juce::MessageBoxOptions HeaderBar::makeDeleteOptions (const juce::String& name, juce::Component* associated)
{
    // JUCE 7's alert window gives the first of two buttons the result 1 and the second 0.
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::WarningIcon)
        .withTitle ("Delete Preset")
        .withMessage ("Delete \"" + name + "\"? This cannot be undone.")
        .withButton ("Delete")
        .withButton ("Cancel")
        .withAssociatedComponent (associated);
}

void HeaderBar::confirmDelete (const PresetManager::PresetEntry& entry)
{
    // The entry is captured by value, so the preset is still named in the callback after the
    // menu's list is gone.
    const auto options = makeDeleteOptions (entry.name, this);

    // The box can outlive the bar and the editor; it keeps the look-and-feel it is drawn with.
    juce::AlertWindow::showAsync (options, [safeThis = juce::Component::SafePointer<HeaderBar> (this), entry,
                                            lookAndFeel = getSharedLookAndFeel()] (int result)
                                  { deleteConfirmed (safeThis, entry, result); });
}

// Static, so the callback can run with a dead bar; only result 1, the "Delete" button, deletes
// anything.
void HeaderBar::deleteConfirmed (juce::Component::SafePointer<HeaderBar> bar, const PresetManager::PresetEntry& entry,
                                 int result)
{
    if (result != 1 || bar == nullptr || bar->presetManager == nullptr)
        return;

    // A failed deletion keeps the name: the preset is still there.
    bar->presetManager->deletePreset (entry);
    bar->refreshPresetName();
}

void HeaderBar::paint (juce::Graphics& g)
{
    g.fillAll (ThemeColours::background);

    // Skips the bottom line while the bar has no width.
    if (getWidth() > 0)
    {
        g.setColour (ThemeColours::border.withAlpha (bottomLineAlpha));
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
    }
}

void HeaderBar::paintOverChildren (juce::Graphics& g)
{
    if (!updateAvailable)
        return;

    // The 6 px dot sits 8 px in from the Help pill's right edge, spanning right − 8 to right − 2,
    // and 2 px below its top.
    const auto help = helpPill.getBoundsInParent().toFloat();
    g.setColour (ThemeColours::primaryTrace);
    g.fillEllipse (help.getRight() - badgeInsetRightPx, help.getY() + badgeInsetTopPx, badgeSizePx, badgeSizePx);
}

void HeaderBar::resized()
{
    const auto item = [] (juce::Component& c, float width)
    { return juce::FlexItem (c).withWidth (width).withHeight ((float) itemHeightPx); };

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.flexWrap = juce::FlexBox::Wrap::noWrap;
    row.alignItems = juce::FlexBox::AlignItems::center;
    row.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    // The logo takes whatever width the fixed items leave: 120 + 12 + 28 + 8 + 28 = 196 px, so a
    // 600 px bar gives it 404 px. The calibration pill has no place in the row.
    row.items.add (juce::FlexItem (logo).withFlex (1.0f).withHeight ((float) itemHeightPx));
    row.items.add (item (presetPill, (float) presetPillWidthPx));
    row.items.add (item (divider, (float) dividerWidthPx));
    row.items.add (item (settingsPill, (float) iconPillWidthPx));
    // An empty item of iconGapPx width spaces the two icon pills.
    row.items.add (juce::FlexItem ((float) iconGapPx, (float) itemHeightPx));
    row.items.add (item (helpPill, (float) iconPillWidthPx));
    row.performLayout (getLocalBounds());
    // Elision depends on the pill's new width, so the name is re-fitted after every layout.
    updatePresetPillText();
}

void HeaderBar::mouseEnter (const juce::MouseEvent& e)
{
    // The bar also receives its own enter and exit events; only events forwarded from the pills
    // count.
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    const char* description = e.eventComponent == &presetPill     ? "Preset menu"
                              : e.eventComponent == &settingsPill ? "Analyzer settings"
                              : e.eventComponent == &helpPill     ? "Help menu"
                                                                  : nullptr;

    // Each stored handle replaces the one taken on the previous enter.
    if (description != nullptr)
        hoverHint = hintManager->pushHint ("CLICK", description);
}

void HeaderBar::mouseExit (const juce::MouseEvent& e)
{
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    // Clears the handle taken in mouseEnter.
    hoverHint.reset();
}
