#pragma once

namespace model {

// The process-wide state of the form model, set up and torn down explicitly by main
// and by test fixtures, after core::StartUpCore and before core::ShutDownCore. Main
// thread only.
//
// StartUpModel, in this order:
//  1. the older model's keyword registers (graph, data, form set) are created and
//     filled with the form-definition vocabulary.
void StartUpModel();

// ShutDownModel, in the reverse order:
//  1. the drawing settings (footer, module hooks, picture folders, error sink) return
//     to their defaults;
//  2. the keyword registers are freed.
void ShutDownModel();

// Tests: ShutDownModel, then StartUpModel.
void ResetModelForTests();

} // namespace model
