/*
 * Turns the list of things left behind into the exit code and the text shown to the user; an empty
 * list alone means full success.
 */
#include "uninstall/removal_report.h"

std::string LeftBehindLine(const LeftBehind& entry)
{
    return entry.what + ": " + entry.why;
}

int ExitCodeFor(const std::vector<LeftBehind>& left)
{
    return left.empty() ? EXIT_REMOVED : EXIT_PARTLY_REMOVED;
}

std::string ResultText(const std::vector<LeftBehind>& left)
{
    if (left.empty())
        return "Zephra has been\nRemoved Successfully.";
    std::string text = "Zephra has been removed only in part.\nThese were left behind:";
    // With 12 entries ten are named and the last line says "... and 2 more."; with exactly ten
    // that line is absent.
    for (std::size_t i = 0; i < left.size() && i < RESULT_LINES; ++i)
        text += "\n" + LeftBehindLine(left[i]);
    if (left.size() > RESULT_LINES)
        text += "\n... and " + std::to_string(left.size() - RESULT_LINES) + " more.";
    return text;
}
