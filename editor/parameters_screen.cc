// The parameters screen: the creation percentage and the base generation
// value of record 51, one of them changed per visit.
#include "editor/editor.h"
#include "editor/input.h"

namespace corvane {
namespace {

// The colon in front of the sysop's answer, and the answer as a number of
// the range lo to hi: nothing after Esc, or after a number out of range.
std::optional<int16_t> ReadAnswer(EditorRun& run, int max_length, int16_t lo, int16_t hi) {
  run.platform.console.SetColor(kBlue);
  run.platform.console.Print(":");
  return ReadInt16(run.platform, max_length, lo, hi);
}

}  // namespace

void EditParameters(EditorRun& run) {
  Console& console = run.platform.console;
  ParameterRecord& p = run.parameters;
  console.PrintLine("");
  const RecordBytes shown = ReadRecord(*run.files.missions, kParameterRecordNumber);
  p = DecodeParameterRecord(shown);

  DrawFieldLabel(console, "P", "Percentage Chance to Create a Mission");
  console.PrintLine(PrintNumber(p.creationPercentage));
  DrawFieldLabel(console, "B", "Base Random Generation Value");
  console.PrintLine(PrintNumber(p.baseGenerationValue));

  switch (SelectionPrompt(run.platform, "Your Selection? ")) {
    case 'B': {
      console.SetColor(kYellow);
      console.PrintLine("Base Generation Chance");
      Say(console,
              "This is the value upon which the random generation of fighters, credits, and "
              "other things which determine the difficulty of the missions are based on.\n"
              "Enter a value from 1 to 20000.");
      const std::optional<int16_t> value = ReadAnswer(run, 5, 1, 20000);
      if (value) p.baseGenerationValue = *value;
      break;
    }
    case 'P': {
      console.SetColor(kYellow);
      console.PrintLine("Mission Creation Percentage");
      Say(console,
              "Every time MISSIONS.EXE runs, there is a definable percentage chance that it "
              "will create one mission, generated randomly. Enter this percentage chance "
              "here. Note that since MISSIONS is run every time TW2002 is, you should set "
              "this to something less than 20% for an average game, above 30% for a very active "
              "game, and possibly higher for a game with more than 50 players.");
      const std::optional<int16_t> value = ReadAnswer(run, 3, 1, 100);
      if (value) p.creationPercentage = static_cast<uint8_t>(*value);
      break;
    }
    default:
      break;
  }
  // Written back on every visit, changed or not.
  if (!WriteRecordIfUnchanged(run, kParameterRecordNumber, shown, EncodeParameterRecord(p))) {
    p = ReadParameterRecord(*run.files.missions);
  }
  console.PrintLine("");
}

}  // namespace corvane
