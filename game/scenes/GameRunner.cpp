#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/art/MeshBuilder.h"
#include "game/art/ModelSpawner.h"
#include "game/art/Palette.h"
#include "game/art/RunnerArt.h"
#include "game/art/VehicleArt.h"
#include "game/effects/GrowShrink.h"
#include "game/run/GameManager.h"
#include "game/runner/Body.h"
#include "game/runner/CameraManager.h"
#include "game/runner/Car.h"
#include "game/runner/FollowCamera.h"
#include "game/runner/HeartManager.h"
#include "game/runner/Norrik.h"
#include "game/runner/Plane.h"
#include "game/runner/RunnerPose.h"
#include "game/runner/Swipes.h"
#include "game/runner/Tank.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneSound.h"
#include "game/ui/CircularTimer.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

// ---- Scene values of the runner ----

// Physics body. The jump is one plain-mode force of 7500 over a 0.02 s step: dv = 150 / mass.
// 28 gives 5.36 m/s, 1.09 s in the air and an apex 1.46 above the ground: clear of every low
// obstacle, down again within about a second, and the jump watch (1 s) ends just before landing.
constexpr float kRunnerMass = 28.0f;
constexpr float kRunnerDrag = 0.0f;  // drag would shorten the jump and slow every fall
// The run's first move goes right, so the runner waits at the left column.
constexpr glm::vec3 kRunnerStart{-1.2f, 0.45f, 0.0f};
constexpr float kCurrentSpeedIncrease = 0.0f;
// Menu stage light: down and back towards the runner's front, from the menu camera's side.
constexpr glm::vec3 kMenuLightAngles{37.0f, 158.0f, 0.0f};
constexpr float kMenuLightIntensity = 1.0f;
// Box from the feet up: reaches the on-foot collectibles at world y 2.0, ~0.8 tall while sliding.
constexpr glm::vec3 kRunnerColliderCenter{0.0f, 0.85f, 0.0f};
constexpr glm::vec3 kRunnerColliderSize{0.6f, 1.7f, 0.6f};
constexpr float kSlideColliderHeight = 0.8f;

// Column-change time factors: the car darts, the plane banks, the tank lumbers.
constexpr float kBodyTranslateFactor = 1.0f;
constexpr float kCarTranslateFactor = 0.9f;
constexpr float kPlaneTranslateFactor = 1.1f;
constexpr float kTankTranslateFactor = 1.3f;
constexpr float kVehicleVolume = 0.6f;

// The menu globe the runner stands on; it shrinks away when the run begins.
constexpr float kGlobeRadius = 3.0f;
constexpr float kGlobeShrinkSpeed = -6.0f;  // scale units per second: gone in half a second

// The game camera: at the menu it faces the runner; the run snaps it behind him.
constexpr glm::vec3 kMenuCameraPosition{-1.2f, 1.45f, 4.6f};
constexpr glm::vec3 kMenuCameraAngles{6.0f, 180.0f, 0.0f};
constexpr float kMenuFarClip = 7.0f;  // the run opens it to 200
constexpr float kCameraFieldOfView = 60.0f;
// A side view for the camera switcher (key C).
constexpr glm::vec3 kSideCameraPosition{7.0f, 2.5f, 1.0f};
constexpr glm::vec3 kSideCameraAngles{10.0f, 270.0f, 0.0f};

// ---- Small meshes of the runner's surroundings ----

eng::MeshPtr GlobeMesh() {
  return art::MeshBuilder::Cached("Runner.Globe", [] {
    art::MeshBuilder b("Runner.Globe");
    b.SetFaceJitter(0.05f);
    b.AddSphere({0, 0, 0}, 1.0f, 2, art::Rgb(0x7CCF4E));
    // A few trees and rocks round its sides, away from the top where the runner stands.
    for (int i = 0; i < 7; ++i) {
      const float yaw = float(i) * 51.4f + 20.0f;
      const float tilt = 55.0f + float(i % 3) * 12.0f;
      b.Push();
      b.Rotate({tilt, yaw, 0.0f});
      b.Translate({0.0f, 0.97f, 0.0f});
      if (i % 2 == 0) {
        b.AddCylinder({0, 0.06f, 0}, 0.03f, 0.12f, 5, art::Rgb(0xA87445));
        b.AddCone({0, 0.1f, 0}, 0.1f, 0.22f, 6, art::Rgb(0x3FBF4F));
      } else {
        b.AddSphere({0, 0.02f, 0}, 0.06f, 0, art::Rgb(0xA39A90));
      }
      b.Pop();
    }
    return b.Build();
  });
}

eng::MeshPtr SpotBeamMesh() {
  return art::MeshBuilder::Cached("Runner.SpotBeam", [] {
    art::MeshBuilder b("Runner.SpotBeam");
    b.AddCone({0, 0.02f, 0}, 0.85f, 4.5f, 16, glm::vec4(1.0f));
    return b.Build();
  });
}

eng::MeshPtr SpotDiscMesh() {
  return art::MeshBuilder::Cached("Runner.SpotDisc", [] {
    art::MeshBuilder b("Runner.SpotDisc");
    b.AddCylinder({0, 0.01f, 0}, 0.8f, 0.02f, 16, glm::vec4(1.0f));
    return b.Build();
  });
}

eng::MeshPtr PowerRingMesh() {
  return art::MeshBuilder::Cached("Runner.PowerRing", [] {
    art::MeshBuilder b("Runner.PowerRing");
    b.AddTorus({0, 0.04f, 0}, 0.75f, 0.06f, 20, 4, glm::vec4(1.0f));
    return b.Build();
  });
}

eng::GameObject* MeshObject(eng::World& w, const std::string& name, eng::Transform* parent, eng::MeshPtr mesh,
                            const std::string& material) {
  eng::GameObject* o = w.CreateObject(name, parent);
  auto* r = o->AddComponent<eng::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->material = art::PaletteMaterial(material);
  return o;
}

// A vehicle form: hidden and at zero scale until a token grows it back.
template <class T>
T* MakeVehicle(eng::World& w, const std::string& name, eng::Transform* parent, float translateFactor,
               const std::string& sound) {
  eng::GameObject* o = w.CreateObject(name, parent);
  T* shape = o->AddComponent<T>();
  shape->translateFactor = translateFactor;
  shape->animator = o->AddComponent<eng::Animator>();
  auto* grow = o->AddComponent<GrowShrink>();
  grow->maxScale = glm::vec3(1.0f);
  grow->SetEnabled(false);
  AddSound(o, sound, true, kVehicleVolume);
  o->transform.localScale = glm::vec3(0.0f);
  return shape;
}

// The runner object, its four forms, the menu spotlight and the power ring, in the child order the rules read.
Norrik* BuildRunnerAndForms(eng::World& w, eng::Transform* root) {
  // ---- The runner ----
  eng::GameObject* runner = w.CreateObject("Norrik", root);
  runner->tag = "Player";
  runner->transform.localPosition = kRunnerStart;
  auto* norrik = runner->AddComponent<Norrik>();
  auto* rb = runner->AddComponent<eng::Rigidbody>();
  rb->mass = kRunnerMass;
  rb->drag = kRunnerDrag;
  rb->isKinematic = true;  // held still at the menu; BeginRun lets physics have it
  rb->useGravity = false;
  auto* box = runner->AddComponent<eng::BoxCollider>();
  box->center = kRunnerColliderCenter;
  box->size = kRunnerColliderSize;
  norrik->runnerAnimator = runner->AddComponent<eng::Animator>();
  norrik->currentSpeedIncrease = kCurrentSpeedIncrease;

  // Child order matters: the menu spotlight must be the third child.
  // 0: on foot.
  eng::GameObject* bodyObject = w.CreateObject("BodyForm", &runner->transform);
  auto* body = bodyObject->AddComponent<Body>();
  body->translateFactor = kBodyTranslateFactor;
  body->animator = bodyObject->AddComponent<eng::Animator>();
  eng::GameObject* model = art::SpawnModel(w, art::RunnerArt::Build(), &bodyObject->transform);
  model->name = "NorrikModel";  // the runner object owns the name "Norrik"
  auto* pose = bodyObject->AddComponent<RunnerPose>();
  pose->animator = body->animator;
  pose->model = model;
  pose->collider = box;
  pose->slideColliderHeight = kSlideColliderHeight;

  // 1: the car; its model's first child holds the wheels, its second child is the death effect.
  auto* car = MakeVehicle<Car>(w, "CarForm", &runner->transform, kCarTranslateFactor, "car.ogg");
  art::SpawnModel(w, art::VehicleArt::Car(), &car->transform());
  art::SpawnModel(w, art::VehicleArt::CarDeathEffect(), &car->transform())->SetActive(false);

  // 2: the menu spotlight.
  eng::GameObject* spot = w.CreateObject("SpotLight", &runner->transform);
  MeshObject(w, "Beam", &spot->transform, SpotBeamMesh(), "Spotlight");
  MeshObject(w, "Pool", &spot->transform, SpotDiscMesh(), "Spotlight");
  // The stage light of the menu: it shines on Norrik's front from the menu camera's side and goes
  // out with the spotlight when the run begins (the newest active light is the one drawn).
  eng::GameObject* stageLight = w.CreateObject("MenuLight", &spot->transform);
  stageLight->transform.SetRotation(eng::EulerToQuat(kMenuLightAngles));
  stageLight->AddComponent<eng::Light>()->intensity = kMenuLightIntensity;

  // 3-4: plane and tank.
  auto* plane = MakeVehicle<Plane>(w, "PlaneForm", &runner->transform, kPlaneTranslateFactor, "plane.ogg");
  art::SpawnModel(w, art::VehicleArt::Plane(), &plane->transform());
  auto* tank = MakeVehicle<Tank>(w, "TankForm", &runner->transform, kTankTranslateFactor, "tank.ogg");
  art::SpawnModel(w, art::VehicleArt::Tank(), &tank->transform());

  // 5: the glowing ring shown while a power-up lasts.
  eng::GameObject* ring =
      MeshObject(w, "SuperPowerIndicator", &runner->transform, PowerRingMesh(), "TokenGlow");

  norrik->body = body;
  norrik->car = car;
  norrik->plane = plane;
  norrik->tank = tank;
  norrik->superPowerIndicator = ring;
  norrik->audioSources = {car->GetComponent<eng::AudioSource>(), plane->GetComponent<eng::AudioSource>(),
                          tank->GetComponent<eng::AudioSource>()};
  // Hidden until the run needs them.
  for (Shape* v : {static_cast<Shape*>(car), static_cast<Shape*>(plane), static_cast<Shape*>(tank)})
    v->gameObject()->SetActive(false);
  ring->SetActive(false);
  return norrik;
}

// The menu globe the runner stands on.
void BuildMenuGlobe(eng::World& w, eng::Transform* root, Norrik* norrik, GameSceneRefs& refs) {
  eng::GameObject* globe = MeshObject(w, "MenuGlobe", root, GlobeMesh(), "Painted");
  globe->transform.localPosition = kRunnerStart - glm::vec3(0.0f, kGlobeRadius, 0.0f);
  globe->transform.localScale = glm::vec3(kGlobeRadius);
  auto* globeShrink = globe->AddComponent<GrowShrink>();
  globeShrink->maxScale = glm::vec3(kGlobeRadius);
  globeShrink->speed = kGlobeShrinkSpeed;
  globeShrink->SetEnabled(false);
  auto* globeBox = globe->AddComponent<eng::BoxCollider>();
  globeBox->size = glm::vec3(1.6f);  // in the unit sphere's space
  norrik->globe = globe;
  refs.globe = globe;
}

// The follow camera with its lens, and the side camera the switcher (key C) turns to.
void BuildCameras(eng::World& w, Norrik* norrik, GameSceneRefs& refs) {
  // The follow camera moves "Main Camera"; the lens is its child "Main View", so the switcher can turn
  // the view off without stopping the follower.
  eng::GameObject* camObject = w.CreateObject("Main Camera");
  camObject->transform.localPosition = kMenuCameraPosition;
  camObject->transform.SetLocalEulerAngles(kMenuCameraAngles);
  auto* cam = w.CreateObject("Main View", &camObject->transform)->AddComponent<eng::Camera>();
  cam->fieldOfView = kCameraFieldOfView;
  cam->farClipPlane = kMenuFarClip;
  auto* follow = camObject->AddComponent<FollowCamera>();
  follow->norrik = norrik;
  follow->SetEnabled(false);  // the run turns it on
  norrik->followCamera = follow;
  refs.followCamera = follow;
  refs.gameCamera = cam;

  eng::GameObject* sideObject = w.CreateObject("Side Camera");
  sideObject->transform.localPosition = kSideCameraPosition;
  sideObject->transform.SetLocalEulerAngles(kSideCameraAngles);
  auto* sideCam = sideObject->AddComponent<eng::Camera>();
  sideCam->fieldOfView = kCameraFieldOfView;
  sideObject->SetActive(false);
  auto* switcher = w.CreateObject("CameraManager")->AddComponent<CameraManager>();
  switcher->cameras = {cam, sideCam};
}

// The runner's links to the rest of the scene and the buttons that drive it.
void ConnectRunner(GameSceneRefs& refs, Norrik* norrik) {
  norrik->uiManager = refs.ui;
  norrik->gameManager = refs.gameManager;
  norrik->circularTimer = refs.deathDial;
  norrik->curvedWorld = refs.curvedWorld;
  // The track shows only once the run begins.
  if (refs.landContainer) {
    norrik->land = refs.landContainer;
    refs.landContainer->SetActive(false);
  }

  const eng::Handle<Norrik> runnerHandle(norrik);
  if (refs.startButton)
    refs.startButton->AddListener([runnerHandle] {
      if (Norrik* n = runnerHandle.get()) n->BeginRun();
    });
  if (refs.pauseButton)
    refs.pauseButton->AddListener([runnerHandle] {
      if (Norrik* n = runnerHandle.get()) n->PauseSources();
    });
  if (refs.resumeButton)
    refs.resumeButton->AddListener([runnerHandle] {
      if (Norrik* n = runnerHandle.get()) n->UnPauseSources();
    });
  if (refs.swipeArea) {
    auto* swipes = refs.swipeArea->AddComponent<Swipes>();
    swipes->norrik = norrik;
    swipes->pauseButton = refs.pauseButton;
    swipes->resumeButton = refs.resumeButton;
  }
  if (refs.heartButton) {
    eng::GameObject* heartObject = refs.heartButton->gameObject();
    auto* hearts = heartObject->AddComponent<HeartManager>();
    hearts->displayMessage = refs.heartButtonCaption;
    hearts->norrik = norrik;
    const eng::Handle<HeartManager> heartHandle(hearts);
    refs.heartButton->AddListener([heartHandle] {
      if (HeartManager* h = heartHandle.get()) h->AttemptRespawn();
    });
  }
}

}  // namespace

void BuildRunner(eng::World& world, GameSceneRefs& refs) {
  eng::Transform* root = refs.worldRoot ? &refs.worldRoot->transform : nullptr;
  Norrik* norrik = BuildRunnerAndForms(world, root);
  BuildMenuGlobe(world, root, norrik, refs);
  BuildCameras(world, norrik, refs);
  ConnectRunner(refs, norrik);
  refs.norrik = norrik;
}

}  // namespace game
