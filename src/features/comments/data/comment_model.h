#pragma once

#include "core/json/json.h"
#include "features/comments/domain/comment_entity.h"

namespace velmora {

// The wire form of a comment. Every key but "owner_reply" must be present with its exact
// type; anything else throws, which fails the whole page.
struct CommentModel : CommentEntity {
    [[nodiscard]] static CommentModel fromJson(const Json &json);
};

// The "stats" object: each figure may be absent or null (then 0) but must otherwise be a number.
[[nodiscard]] CommentStats commentStatsFromJson(const Json &json);

// A whole list answer: the page, and the statistics when "stats" is an object.
[[nodiscard]] CommentPage commentPageFromJson(const Json &body);

} // namespace velmora
