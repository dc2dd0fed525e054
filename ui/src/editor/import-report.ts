// What an import reports, in the interface's language: why a file or an archive entry was
// refused, and why a rule can never tick.

import { catalogue } from "../catalogue/catalogue.svelte";
import { archiveTextLimit, type RuleProblem } from "../engine";
import type { FileRefusal } from "./import-files";

export function ruleProblemText(problem: RuleProblem): string {
  switch (problem.kind) {
    case "notARule":
      return catalogue.text("import.rule.notARule");
    case "unknownVariable":
      return catalogue.text("import.rule.unknownVariable", { variable: problem.variable });
    case "unknownOperator":
      return problem.op === ""
        ? catalogue.text("import.rule.missingOperator")
        : catalogue.text("import.rule.unknownOperator", { op: problem.op });
    case "notANumber":
      return catalogue.text("import.rule.notANumber", problem);
    case "valueType": {
      const key = (
        { boolean: "valueBoolean", number: "valueNumber", range: "valueRange" } as const
      )[problem.expected];
      return catalogue.text(`import.rule.${key}`, { variable: problem.variable });
    }
    case "emptyRange":
      return catalogue.text("import.rule.emptyRange", { low: problem.low, high: problem.high });
    case "emptyCompound":
      return catalogue.text("import.rule.emptyCompound", { op: problem.op });
    case "compoundTooWide":
      return catalogue.text("import.rule.compoundTooWide", { op: problem.op, max: problem.max });
    case "compoundTooDeep":
      return catalogue.text("import.rule.compoundTooDeep", { max: problem.max });
  }
}

/** The reasons a file or an archive entry was refused: the reader's own, or one named here. */
export function refusalTexts(refusal: FileRefusal): string[] {
  switch (refusal.kind) {
    case "errors":
      return refusal.errors;
    case "limit": {
      const { limit, max, field = "" } = refusal.exceeded;
      return [catalogue.text(`import.limit.${limit}`, { max, field })];
    }
    case "notJsonFile":
      return [catalogue.text("import.refusal.notJsonFile")];
    case "unreadable":
      return [catalogue.text("import.refusal.unreadable")];
    case "notZip":
      return [catalogue.text("import.notZip")];
    case "archiveTooLarge":
      return [catalogue.text("import.archiveTooLarge", { max: archiveTextLimit })];
    case "notRecognised":
      return [catalogue.text("import.clist.notRecognised")];
  }
}
