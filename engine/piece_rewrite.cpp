/*
 * Closes the pieces up inside the text's own buffer while each fits its part, and builds a second
 * string once any has spilled.
 */
#include "engine/piece_rewrite.h"

#include <algorithm>
#include <utility>

namespace zerkalon {

void JoinRewrittenPieces(std::string& text, const std::vector<std::size_t>& bounds,
                         const std::vector<PieceRewrite>& pieces) {
    if (std::none_of(pieces.begin(), pieces.end(), [](const PieceRewrite& p) { return p.Spilled(); })) {
        std::size_t end = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // Pieces only move left: none is longer than its part, so no unread piece is
            // overwritten. With bounds 0 and 5 and lengths 3 and 4, the second goes from 5 to 3.
            if (end != bounds[i]) std::memmove(text.data() + end, text.data() + bounds[i], pieces[i].Length());
            end += pieces[i].Length();
        }
        text.resize(end);
        return;
    }
    std::size_t total = 0;
    for (const PieceRewrite& piece : pieces) total += piece.Length();
    std::string joined;
    joined.reserve(total);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // A spilled piece's string also holds what it first wrote in place.
        joined.append(pieces[i].Spilled() ? pieces[i].SpilledText()
                                          : std::string_view(text.data() + bounds[i], pieces[i].Length()));
    }
    text = std::move(joined);
}

}  // namespace zerkalon
