#pragma once
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Prefab.h"

namespace game {

class Coin;
class CoinReferences;

// The track's reusable objects: free terrain pieces by kind and stacks of free collectibles, so a run
// creates almost nothing after its start. Gems are made once per launch and kept across reloads.
class PoolingManager : public eng::Component {
 public:
  using PieceList = std::vector<eng::Handle<eng::GameObject>>;
  using CoinStack = std::vector<eng::Handle<Coin>>;  // top is the back

  static constexpr int kKeptGems = 30;            // gems made once, in the loading scene
  static constexpr float kParkedGemY = -3000.0f;  // where free gems wait

  int maxGems = 30;                                 // most gems that may exist
  int maxCoins = 2;                                 // most coins the pool may create
  int maxHearts = 2;                                // most hearts the pool may create
  CoinStack gemStack, deviriRudeDtack, heartStack;  // free collectibles
  int gemsInExistence = 20;
  int norrikCointInExistence = 0;
  int heartsInExistence = 0;
  eng::PrefabPtr gemTemplate, norrikCoinTemplate, heartTemplate;
  std::vector<eng::Handle<eng::AudioSource>> coinAudio;  // pickup sounds, played in rotation
  PieceList landListInitial, bridgeHeadListInitial, bridgeComponentListInitial;  // scene-set
  PieceList landList, bridgeHeadList, bridgeComponentList;  // free plain pieces, heads, headless pieces
  int soundIndex = 0;                                       // last pickup sound played
  eng::Handle<CoinReferences> coinReferences;

  // Removes and returns a uniformly chosen piece; null when the list is empty.
  eng::GameObject* GetLand(PieceList& list);
  // Removes and returns the last free plain piece; null when none is left.
  eng::GameObject* GetLastLand();
  void AddLand(eng::GameObject* piece, PieceList& list);

  // Null when the stack is empty and the pool may not create another.
  Coin* GetGem();
  Coin* GetNorrikCoin();
  Coin* GetHeart();
  void AddGem(Coin* gem);
  void AddNorrikCoin(Coin* coin);
  void AddHeart(Coin* heart);
  // Back to a fresh collectible: not collected, animation state zero, at the origin, unit scale.
  static void Clean(Coin* coin);
  // Plays the next pickup sound in rotation.
  void MakeSound();

  // Makes `count` gems from `gemTemplate`, parked and cleaned, kept across scene loads and listed in
  // the keeper. The loading scene does this once per launch.
  static void CreateKeptGems(eng::World& world, const eng::PrefabPtr& gemTemplate, CoinReferences& keeper,
                             int count = kKeptGems);

  void Awake() override;

 private:
  static Coin* Pop(CoinStack& stack);
  Coin* Create(const eng::PrefabPtr& prefab);
};

}  // namespace game
