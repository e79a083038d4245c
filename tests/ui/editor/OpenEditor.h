#pragma once

// An editor opened the way a host opens one, and closed the way a host closes it
// (the processor is told before the editor goes).
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "ui/editor/PluginEditor.h"

namespace velloro::test
{
    struct CloseEditor
    {
        void operator() (DrovaneAudioProcessorEditor* e) const
        {
            e->processor.editorBeingDeleted (e);
            delete e;
        }
    };

    using OpenEditor = std::unique_ptr<DrovaneAudioProcessorEditor, CloseEditor>;

    inline OpenEditor openEditor (juce::AudioProcessor& p)
    {
        return OpenEditor (dynamic_cast<DrovaneAudioProcessorEditor*> (p.createEditorIfNeeded()));
    }
}
