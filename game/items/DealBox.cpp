/*
 * Fills a list box from the shop's deals and fades its name by distance from the centre. The bank
 * turns a list position into a deal index, and the deal's parsed text supplies the picture and
 * background. The fade is worked out afresh each frame from the box's local x.
 */
#include "game/items/DealBox.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "game/items/Item.h"
#include "game/items/ItemShop.h"
#include "game/ui/ListBank.h"

namespace game {

void DealBox::LateUpdate() {
  eng::Text* t = name.get();
  if (!t) return;
  const float off = std::fabs(transform().localPosition.x);
  const float span = nameGoneAt - nameFullWithin;
  // With 300 and 400, an offset of 350 gives alpha 0.5; a span of zero or less switches hard
  // instead.
  t->color.w = span <= 0.0f ? (off <= nameFullWithin ? 1.0f : 0.0f)
                            : std::clamp((nameGoneAt - off) / span, 0.0f, 1.0f);
}

void DealBox::UpdateDisplayContent(ListBank& bank, int p) {
  ItemShop* s = shop.get();
  const int d = bank.GetIndex(p);
  if (!s || d < 0 || d >= int(s->textAsset.size())) return;
  const TextAssetPtr& deal = s->textAsset[size_t(d)];
  if (!deal) return;
  const std::optional<Item> item = Item::Parse(deal->text);
  if (eng::Image* img = image.get()) {
    img->picture = item ? ItemShop::ThumbnailPicture(item->thumbnail.value_or("")) : "";
    img->color.w = img->picture.empty() ? 0.0f : 1.0f;
    if (eng::Transform* parent = img->transform().parent())
      if (auto* bg = parent->gameObject()->GetComponent<eng::Image>())
        bg->picture = item ? s->Background(item->importance) : "";
  }
  if (eng::Text* t = name.get()) t->text = Item::DisplayName(deal->name);
}

}  // namespace game
