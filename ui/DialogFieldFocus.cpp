#include "ui/DialogFieldFocus.h"

namespace
{
    template <typename Type> Type* findInside (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<Type*> (child))
                return found;

            if (auto* inner = findInside<Type> (*child))
                return inner;
        }

        return nullptr;
    }
} // namespace

void DialogFieldFocus::giveWhenShown (juce::Component& dialog, juce::Component& field)
{
    // Owned by itself: see the class comment for when it goes.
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
                giveWhenShown (*box, *nameBox);
                return;
            }
}

DialogFieldFocus::DialogFieldFocus (juce::Component& dialogToWatch, juce::Component& fieldToFocus)
    : dialog (&dialogToWatch)
    , field (&fieldToFocus)
    , startMs (juce::Time::getMillisecondCounter())
{
    // A window that wants the focus itself (a file chooser's) takes it from the field when its
    // activation is handled after the field took it; one that does not leaves it where it is.
    dialogToWatch.setWantsKeyboardFocus (false);
    dialogToWatch.addComponentListener (this);
    dialogToWatch.addMouseListener (this, true);
    dialogToWatch.addKeyListener (this);
    startTimer (attemptIntervalMs);
}

DialogFieldFocus::~DialogFieldFocus()
{
    stopTimer();

    if (auto* d = dialog.getComponent())
    {
        d->removeKeyListener (this);
        d->removeMouseListener (this);
        d->removeComponentListener (this);
    }
}

void DialogFieldFocus::timerCallback()
{
    if (dialog == nullptr || field == nullptr || userTookOver ||
        juce::Time::getMillisecondCounter() - startMs > (juce::uint32) watchMs)
    {
        delete this;
        return;
    }

    // JUCE gives the focus only to a window the server shows; until then this does nothing.
    if (field->isShowing() && !field->hasKeyboardFocus (false))
        field->grabKeyboardFocus();
}

void DialogFieldFocus::componentBeingDeleted (juce::Component&)
{
    delete this;
}

void DialogFieldFocus::mouseDown (const juce::MouseEvent&)
{
    // Noted only: JUCE is still handing this event to its listeners.
    userTookOver = true;
}

bool DialogFieldFocus::keyPressed (const juce::KeyPress&, juce::Component*)
{
    userTookOver = true;
    return false;
}
