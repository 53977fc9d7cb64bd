#include "FakeViewControls.h"
#include "ui/ControlTestSupport.h"

#include "editor/FooterBar.h"
#include "engine/ParameterLayout.h"
#include "engine/VornalisAudioProcessor.h"

#include <atomic>
#include <thread>

// Host automation of an output enable arrives on the host's thread while the message thread
// paints and polls; the flag must cross without a data race and the pill must end on the last value.
TEST (FooterBarRace, OutputEnableAutomatedFromAnotherThreadReachesThePill)
{
    VornalisAudioProcessor processor;
    FakeSpectrum spectrum;
    FakeScope scope;
    FooterBar footer (processor, &spectrum, &scope);
    footer.setSize (1100, FooterBar::barHeightPx);

    auto* parameter = processor.apvts.getParameter (ParamIds::outputSecondaryEnable);
    constexpr int steps = 2000;
    std::atomic<bool> done{false};

    std::thread automation (
        [&]
        {
            for (int i = 0; i < steps; ++i)
                parameter->setValueNotifyingHost ((i % 2) == 0 ? 0.0f : 1.0f);

            parameter->setValueNotifyingHost (0.0f);
            done.store (true, std::memory_order_release);
        });

    while (!done.load (std::memory_order_acquire))
    {
        footer.applyPendingOutputEnables();
        controltest::render (footer);
    }

    automation.join();
    EXPECT_TRUE (controltest::pumpUntil ([&] { return !footer.secondaryPill.isAudioEnabled(); }))
        << "the bar's own timer brings the last value";
    EXPECT_TRUE (footer.primaryPill.isAudioEnabled());
}
