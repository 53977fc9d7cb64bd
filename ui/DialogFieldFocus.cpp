#include "ui/DialogFieldFocus.h"

#include <functional>

namespace
{
    template <typename Type>
    Type* findInside (
        juce::Component& parent, const std::function<bool (Type&)>& matches = [] (Type&) { return true; })
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<Type*> (child); found != nullptr && matches (*found))
                return found;

            if (auto* inner = findInside<Type> (*child, matches))
                return inner;
        }

        return nullptr;
    }
} // namespace

void DialogFieldFocus::giveWhenShown (juce::Component& dialog, juce::TextEditor& field)
{
    // Owned by itself: see giveWhenShown's comment for when it goes.
    new DialogFieldFocus (dialog, field);
}

void DialogFieldFocus::giveFileChooserNameBoxWhenShown()
{
    auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());

    if (box == nullptr)
        return;

    if (auto* browser = findInside<juce::FileBrowserComponent> (*box))
        for (auto* part : browser->getChildren())
            if (auto* nameBox = dynamic_cast<juce::TextEditor*> (part))
            {
                // The box keeps Escape to itself, so with the focus in it Escape would no longer reach
                // the chooser's Cancel: it presses Cancel itself.
                if (auto* cancel = findInside<juce::Button> (
                        *box, [] (juce::Button& b)
                        { return b.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)); }))
                    nameBox->onEscapeKey = [safeCancel = juce::Component::SafePointer<juce::Button> (cancel)]
                    {
                        if (safeCancel != nullptr)
                            safeCancel->triggerClick();
                    };

                giveWhenShown (*box, *nameBox);
                return;
            }
}

DialogFieldFocus::DialogFieldFocus (juce::Component& dialogToWatch, juce::TextEditor& fieldToFocus)
    : dialog (&dialogToWatch)
    , field (&fieldToFocus)
    , startMs (juce::Time::getMillisecondCounter())
    , dialogWantedFocus (dialogToWatch.getWantsKeyboardFocus())
{
    // A window that wants the focus itself (a file chooser's) takes it from the field when its
    // activation is handled after the field took it; one that does not leaves it where it is. And
    // where JUCE picks a control to focus in it (when the window it blocks is activated, say), the
    // field comes first, ahead of the buttons of a message box, which JUCE numbers 1.
    dialogToWatch.setWantsKeyboardFocus (false);
    fieldToFocus.setExplicitFocusOrder (1);
    dialogToWatch.addComponentListener (this);
    dialogToWatch.addMouseListener (this, true);
    dialogToWatch.addKeyListener (this);
    fieldToFocus.addListener (this);
    startTimer (attemptIntervalMs);
}

DialogFieldFocus::~DialogFieldFocus()
{
    stopTimer();

    if (auto* f = field.getComponent())
        f->removeListener (this);

    if (auto* d = dialog.getComponent())
    {
        d->removeKeyListener (this);
        d->removeMouseListener (this);
        d->removeComponentListener (this);
        d->setWantsKeyboardFocus (dialogWantedFocus);
    }
}

void DialogFieldFocus::timerCallback()
{
    // The watch runs from the window's first focus; a window that never gets it is given up later.
    const auto elapsedMs = juce::Time::getMillisecondCounter() - startMs;

    if (dialog == nullptr || field == nullptr || userTookOver ||
        elapsedMs > (juce::uint32) (windowFocused ? watchMs : showWithinMs))
    {
        delete this;
        return;
    }

    auto* peer = field->getPeer();

    if (peer == nullptr || !field->isShowing() || field->hasKeyboardFocus (false))
        return;

    // The window's focus is asked for until the window has had it once (JUCE can give it only to a
    // window the server shows); after that only within the window, never taking it from another.
    if (windowFocused && !peer->isFocused())
        return;

    field->grabKeyboardFocus();

    if (!windowFocused && peer->isFocused())
    {
        windowFocused = true;
        startMs = juce::Time::getMillisecondCounter();
    }
}

void DialogFieldFocus::componentBeingDeleted (juce::Component&)
{
    delete this;
}

// The user's own input ends the watch; it is noted only, as JUCE is still handing the event on.
void DialogFieldFocus::mouseDown (const juce::MouseEvent&)
{
    userTookOver = true;
}

bool DialogFieldFocus::keyPressed (const juce::KeyPress&, juce::Component*)
{
    userTookOver = true;
    return false;
}

void DialogFieldFocus::textEditorTextChanged (juce::TextEditor&)
{
    userTookOver = true;
}
