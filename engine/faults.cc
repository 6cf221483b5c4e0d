/*
 * Turns a failed placement or a plug-in's result code into the kind or the words that a fault
 * record carries.
 */
#include "engine/faults.h"

#include "platform/env.h"

namespace tavro {

TFaultKind FaultKindOf(const FileError& error) {
  return error.fault == FileFault::kLink ? TFaultKind::kRefused : TFaultKind::kWrite;
}

std::string OperationResultText(int32_t operationResult) {
  switch (operationResult) {
    case 1: return "unsupported compression method";
    case 2: return "data error";
    case 3: return "CRC error";
    case 4: return "data unavailable";
    case 5: return "unexpected end of data";
    case 6: return "data after the end of the payload";
    case 7: return "not an archive";
    case 8: return "headers error";
    case 9: return "wrong password";
    // Any other code, 0 included, keeps its number in the text: 42 gives "operation result 42".
    default: return "operation result " + std::to_string(operationResult);
  }
}

}  // namespace tavro
