// Photographs every catalogue item on its model with the game's own renderer, offscreen, and
// draws the rarity backgrounds:
//   SDL_VIDEODRIVER=offscreen make_thumbnails <output folder, normally assets/Shop/Thumbnails>
//   SDL_VIDEODRIVER=offscreen make_thumbnails --check assets/Shop/Thumbnails
// With --check nothing is written: each picture is compared with the one in the folder, and a
// missing or visibly different one (a model or a colour changed since) fails the run.
// Each picture is rendered twice, over black and over white, so the model's edges get a true
// alpha and the rarity background shows round it in the shop and the locker.
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/items/Catalogue.h"
#include "game/items/Item.h"
#include "game/items/Locker.h"
#include "game/items/Phototakers.h"
#include "platform/desktop/SdlWindow.h"
#include "platform/gl/GlRenderer.h"

namespace {

constexpr int kRender = 512;  // rendered square, halved for a smooth edge
constexpr int kPicture = kRender / 2;
constexpr float kPi = 3.14159265f;

// Where the locker camera stands for each category's picture (stage space; models face +z).
struct Shot {
  glm::vec3 eye;
  glm::vec3 target;
  float fov;
};
const Shot kShots[game::Item::kCategoryCount] = {
    {{0.55f, 0.55f, 0.95f}, {0.0f, 0.09f, 0.04f}, 34.0f},   // shoes
    {{0.35f, 1.15f, 1.75f}, {0.0f, 0.98f, 0.0f}, 34.0f},    // t-shirt
    {{0.35f, 0.85f, 1.55f}, {0.0f, 0.64f, 0.0f}, 34.0f},    // shorts
    {{0.35f, 1.62f, 1.05f}, {0.0f, 1.43f, -0.02f}, 34.0f},  // hair
    // Vehicles in their own units: the stage scales them to about the runner's size.
    {{0.0f, 1.35f, 3.6f}, {0.0f, 0.36f, 0.0f}, 36.0f},  // car
    {{0.0f, 1.7f, 4.3f}, {0.0f, 0.48f, 0.0f}, 36.0f},   // plane
    {{0.0f, 1.4f, 3.7f}, {0.0f, 0.34f, 0.0f}, 36.0f},   // tank
};

// Euler angles (pitch down, yaw) that look from `eye` at `target`.
glm::vec3 LookAngles(glm::vec3 eye, glm::vec3 target) {
  const glm::vec3 d = glm::normalize(target - eye);
  return {std::asin(-d.y) * 180.0f / kPi, std::atan2(d.x, d.z) * 180.0f / kPi, 0.0f};
}

bool WritePng(const std::filesystem::path& path, int size, const std::vector<uint8_t>& rgba) {
  std::filesystem::create_directories(path.parent_path());
  return stbi_write_png(path.string().c_str(), size, size, 4, rgba.data(), size * 4) != 0;
}

// Mean difference per channel (0 to 255) from the picture on disk; none when it cannot be read or
// has another size.
std::optional<double> DifferenceFrom(const std::filesystem::path& path, int size,
                                     const std::vector<uint8_t>& rgba) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
  if (!pixels) return std::nullopt;
  std::optional<double> result;
  if (w == size && h == size) {
    double sum = 0.0;
    for (size_t i = 0; i < rgba.size(); ++i) sum += std::abs(int(pixels[i]) - int(rgba[i]));
    result = sum / double(rgba.size());
  }
  stbi_image_free(pixels);
  return result;
}

constexpr double kCheckTolerance = 1.5;  // renderer noise stays far below; a changed colour far above

// Alpha from the difference of the two renders, colour un-premultiplied, halved in each direction.
std::vector<uint8_t> Compose(const std::vector<uint8_t>& overBlack, const std::vector<uint8_t>& overWhite) {
  std::vector<float> full(size_t(kRender) * kRender * 4);
  for (size_t i = 0; i < size_t(kRender) * kRender; ++i) {
    float diff = 0.0f;
    for (int c = 0; c < 3; ++c)
      diff = std::max(diff, float(overWhite[i * 4 + c]) - float(overBlack[i * 4 + c]));
    const float a = std::clamp(1.0f - diff / 255.0f, 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c) full[i * 4 + c] = a > 0.0f ? float(overBlack[i * 4 + c]) / a : 0.0f;
    full[i * 4 + 3] = a * 255.0f;
  }
  std::vector<uint8_t> out(size_t(kPicture) * kPicture * 4);
  for (int y = 0; y < kPicture; ++y)
    for (int x = 0; x < kPicture; ++x) {
      float sum[4] = {0, 0, 0, 0}, alpha = 0.0f;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const size_t i = (size_t(y * 2 + dy) * kRender + size_t(x * 2 + dx)) * 4;
          const float a = full[i + 3] / 255.0f;
          for (int c = 0; c < 3; ++c) sum[c] += full[i + c] * a;  // weight colour by coverage
          alpha += a;
        }
      const size_t o = (size_t(y) * kPicture + size_t(x)) * 4;
      for (int c = 0; c < 3; ++c)
        out[o + c] = uint8_t(std::clamp(alpha > 0.0f ? sum[c] / alpha : 0.0f, 0.0f, 255.0f));
      out[o + 3] = uint8_t(std::clamp(alpha / 4.0f * 255.0f, 0.0f, 255.0f));
    }
  return out;
}

// A rounded card with a soft vertical gradient and a light rim: the rarity background.
std::vector<uint8_t> RarityCard(glm::vec3 top, glm::vec3 bottom, glm::vec3 rim) {
  const int n = kPicture;
  const float radius = 34.0f, rimWidth = 7.0f;
  std::vector<uint8_t> out(size_t(n) * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Distance to the rounded rectangle's edge (negative inside), sampled 4x for a smooth corner.
      float coverage = 0.0f, rimCoverage = 0.0f;
      for (int s = 0; s < 4; ++s) {
        const float px = float(x) + 0.25f + 0.5f * float(s % 2), py = float(y) + 0.25f + 0.5f * float(s / 2);
        const float qx = std::max(std::fabs(px - n * 0.5f) - (n * 0.5f - radius), 0.0f);
        const float qy = std::max(std::fabs(py - n * 0.5f) - (n * 0.5f - radius), 0.0f);
        const float inner = std::min(
            std::max(std::fabs(px - n * 0.5f), std::fabs(py - n * 0.5f)) - (n * 0.5f - radius), 0.0f);
        const float d = std::sqrt(qx * qx + qy * qy) + inner - radius;
        coverage += d <= 0.0f ? 0.25f : 0.0f;
        rimCoverage += d <= 0.0f && d > -rimWidth ? 0.25f : 0.0f;
      }
      const float t = float(y) / float(n - 1);
      glm::vec3 c = glm::mix(top, bottom, t);
      // A soft glow behind the item's middle.
      const float gx = (float(x) - n * 0.5f) / (n * 0.5f), gy = (float(y) - n * 0.45f) / (n * 0.5f);
      c = glm::mix(c, glm::vec3(1.0f), 0.22f * std::max(0.0f, 1.0f - (gx * gx + gy * gy)));
      c = glm::mix(c, rim, rimCoverage / std::max(coverage, 1e-6f));
      const size_t o = (size_t(y) * n + size_t(x)) * 4;
      for (int k = 0; k < 3; ++k) out[o + size_t(k)] = uint8_t(std::clamp(c[k] * 255.0f, 0.0f, 255.0f));
      out[o + 3] = uint8_t(coverage * 255.0f);
    }
  return out;
}

glm::vec3 Hex(uint32_t rgb) {
  return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f};
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::cerr << "usage: make_thumbnails [--check] <folder>\n";
    return 2;
  }
  const std::filesystem::path out = argv[argc - 1];
  // Writes the picture, or with --check compares it with the one already there.
  auto emit = [&](const std::filesystem::path& path, const std::vector<uint8_t>& rgba) {
    if (!check) return WritePng(path, kPicture, rgba);
    const auto diff = DifferenceFrom(path, kPicture, rgba);
    if (!diff || *diff > kCheckTolerance) {
      std::cerr << "make_thumbnails: " << path << (diff ? " is out of date" : " is missing") << "\n";
      return false;
    }
    return true;
  };
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  plat::SdlWindow::Options wo;
  wo.width = kRender;
  wo.height = kRender;
  wo.vsync = false;
  auto window = plat::SdlWindow::Create(wo, &error);
  auto renderer = window ? plat::GlRenderer::Create({}, &error) : nullptr;
  if (!renderer) {
    std::cerr << "make_thumbnails: cannot render: " << error << "\n";
    return 1;
  }
  renderer->SetBackfaceCulling(true);

  // The real game scene, the locker open: its stage and camera are what is drawn.
  app::GameSession::Config config;
  config.echoLog = false;
  app::GameSession session(config);
  session.engine().SetScreenSize(kRender, kRender);
  session.StepUntilScene("Game", 11.0f);  // past the loading scene
  for (int i = 0; i < 3; ++i) session.StepFixed();
  eng::World& w = session.world();
  if (eng::GameObject* open = w.Find("LockerButton")) open->GetComponent<eng::Button>()->Click();
  session.StepFixed();
  auto* locker = w.FindObjectOfType<game::Locker>();
  eng::GameObject* camObject = w.Find("LockerCamera");
  if (!locker || !camObject) {
    std::cerr << "make_thumbnails: the locker did not open\n";
    return 1;
  }
  if (eng::GameObject* floor = w.Find("LockerFloor")) floor->SetActive(false);
  // The vehicles' stands, shown and hidden with them: the pictures are of the vehicles alone.
  std::vector<eng::Transform*> stage{&w.Find("LockerStage")->transform};
  while (!stage.empty()) {
    eng::Transform* t = stage.back();
    stage.pop_back();
    if (t->gameObject()->name == "LockerPlinth") t->gameObject()->SetActive(false);
    for (eng::Transform* child : t->children()) stage.push_back(child);
  }
  auto* camera = camObject->GetComponent<eng::Camera>();

  int written = 0, failed = 0;
  std::string pending;
  int pendingCategory = -1;
  auto* photos = w.CreateObject("Phototakers")->AddComponent<game::Phototakers>();
  photos->locker = locker;
  photos->items = locker->CatalogueInOrder();
  photos->interval = 0.1f;
  photos->requestCapture = [&](const game::TextAsset& item, const std::string& path) {
    pending = path;
    pendingCategory = game::Item::Parse(item.text)->Category();
  };

  auto shoot = [&](glm::vec4 background) {
    camera->backgroundColor = background;
    eng::RenderFrame frame;
    session.engine().Gather(frame);
    frame.ui.clear();  // the model alone
    renderer->Render(frame, kRender, kRender);
    return window->ReadPixels();
  };
  for (int guard = 0; guard < 100000 && !(photos->done && pending.empty()); ++guard) {
    session.StepFixed();
    if (pending.empty()) continue;
    Shot shot = kShots[pendingCategory];
    eng::GameObject* vehicle = pendingCategory == 4   ? locker->CarRoot()
                               : pendingCategory == 5 ? locker->planes[0].get()
                               : pendingCategory == 6 ? locker->TankRoot()
                                                      : nullptr;
    if (vehicle) {
      // Framed on the vehicle where the stage stands it (raised and centred on the turntable).
      shot.eye = shot.eye * vehicle->transform.localScale.x + vehicle->transform.localPosition;
      shot.target = shot.target * vehicle->transform.localScale.x + vehicle->transform.localPosition;
    }
    camObject->transform.SetPosition(shot.eye + w.Find("LockerStage")->transform.position());
    camObject->transform.SetRotation(eng::EulerToQuat(LookAngles(shot.eye, shot.target)));
    camera->fieldOfView = shot.fov;
    const auto black = shoot({0, 0, 0, 1});
    const auto white = shoot({1, 1, 1, 1});
    if (emit(out / pending, Compose(black, white))) {
      ++written;
    } else {
      if (!check) std::cerr << "make_thumbnails: cannot write " << (out / pending) << "\n";
      ++failed;
    }
    pending.clear();
  }

  struct Card {
    const char* name;
    uint32_t top, bottom, rim;
  };
  for (const Card& c :
       {Card{"Basic", 0x9AA7B8, 0x6C7A8E, 0xD8E0EA}, Card{"Common", 0x7FD67A, 0x3E9E52, 0xCFF5C9},
        Card{"Rare", 0x6FB8FF, 0x2F6FD6, 0xCDE6FF}, Card{"Epic", 0xD58BFF, 0x7A3FD0, 0xFFE17A}}) {
    if (emit(out / "Rarity" / (std::string(c.name) + ".png"),
             RarityCard(Hex(c.top), Hex(c.bottom), Hex(c.rim))))
      ++written;
    else
      ++failed;
  }
  std::cerr << "make_thumbnails: " << (check ? "checked " : "wrote ") << written << " pictures in " << out
            << (failed ? ", " + std::to_string(failed) + " failed" : std::string()) << "\n";
  return failed ? 1 : 0;
}
