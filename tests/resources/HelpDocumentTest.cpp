#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <string>

// "Help and Options" opens Resources/Docs/Kelvarine_Velloro_Synth.pdf beside the program;
// the build copies it there. It is one page, and carries its fonts (the embedded Arvin
// and Cibreo), so any viewer shows it as made.
TEST (HelpDocument, IsAOnePagePdfWithItsFontsBesideTheProgram)
{
    const auto pdf = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                         .getSiblingFile ("Resources").getChildFile ("Docs").getChildFile ("Kelvarine_Velloro_Synth.pdf");
    ASSERT_TRUE (pdf.existsAsFile()) << pdf.getFullPathName();

    juce::MemoryBlock bytes;
    ASSERT_TRUE (pdf.loadFileAsData (bytes));
    const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());   // binary: no text decoding
    EXPECT_EQ (text.rfind ("%PDF-", 0), 0u);

    int pages = 0;
    for (auto at = text.find ("/Type /Page"); at != std::string::npos; at = text.find ("/Type /Page", at + 1))
        pages += at + 11 < text.size() && text[at + 11] != 's';
    EXPECT_EQ (pages, 1);

    for (const char* font : { "+Arvin", "+Arvin-Bold", "+Cibreo" })
        EXPECT_NE (text.find (font), std::string::npos) << font;
    EXPECT_NE (text.find ("/FontFile2"), std::string::npos);
}
