#pragma once
#include <vector>

namespace eng {
class GameObject;
}

namespace art {

// Draws the meshes of `parts` (objects under `root`, each with all it holds) as one mesh per material on
// `root` itself, every vertex taken into the root's space: the root's placement, and the curved horizon
// the renderer bends placed vertices by, draw them where they were, and the root still shows or hides
// them all at once. Only for art that never moves, hides or changes material apart from its root once
// built. The parts' own renderers are switched off; their objects stay, with their names and colliders.
// A merged mesh is made once for every root built from the same art.
void MergeStaticParts(eng::GameObject& root, const std::vector<eng::GameObject*>& parts);

}  // namespace art
