/*
 * Applies a partial options patch to a copy of the options, and decides whether author names are
 * shown.
 */
#include "board/model/board_options.h"

namespace vl::board {

BoardOptions applyOptions(BoardOptions options, const BoardOptionsPatch& patch)
{
    if (patch.showAuthors)
        options.showAuthors = *patch.showAuthors;
    if (patch.spotlightSound)
        options.spotlightSound = *patch.spotlightSound;
    if (patch.readAloud)
        options.readAloud = *patch.readAloud;
    // mathFamily 0 clears the stored value; any other number replaces it.
    if (patch.mathFamily) {
        if (*patch.mathFamily == 0)
            options.mathFamily.reset();
        else
            options.mathFamily = *patch.mathFamily;
    }
    return options;
}

bool showsAuthors(const BoardOptions& options, bool groupBoard)
{
    // A group board overrides the option.
    return groupBoard || options.showAuthors;
}

} // namespace vl::board
