// A host drives the built program.

#include <fmt/format.h>

#include "main/library/field_rows.h"
#include "platform/system/text.h"
#include "tests/host/hosted_program.h"
#include "tests/support/main/test_rows.h"
#include "transport/vntrapi.h"

namespace qv::test {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::Not;
using testing::StartsWith;
using Arguments = const std::vector<std::string>&;

// Plays the host of a running program. The handlers in on are found by an event's first word, get
// what follows it, and return the answer to the program: 0 lets it go on, and what another number
// does depends on the event. The handlers may send commands before they answer, and events gathers
// what has arrived.
class Host : public HostedProgram {
 protected:
  // An empty reply stands for a command that was obeyed without a result.
  struct Exchange {
    std::string message;
    std::string reply;  // how it begins
  };

  // Holds the exchanges during the first event of that word.
  void During(const std::string& word, std::vector<Exchange> exchanges) {
    // The first event takes the exchanges and leaves an empty list behind, so later events of the
    // word send nothing and are answered with 0. That is why the lambda has to be mutable.
    on[word] = [this, exchanges](Arguments) mutable {
      Hold(std::exchange(exchanges, {}));
      return 0;
    };
  }

  void Hold(const std::vector<Exchange>& exchanges) {
    for (const auto& [message, expected] : exchanges) {
      const std::string reply = Send(message);
      // An empty expectation is compared with the whole reply. As a beginning it would fit
      // anything, an APIERR included.
      EXPECT_EQ(expected.empty() ? reply : reply.substr(0, expected.size()), expected) << message;
    }
  }

  std::string Copies() const { return Query("select * from copies"); }
};

TEST_F(Host, IsToldOfEachStepOfARunAndOfTheEnd) {
  // The password is given here so that the greeting can be seen to mask it: PW(SECRET) comes back
  // as PW(***).
  Start("[RUNWINDOW] USER(ME) PW(SECRET)");
  EXPECT_THAT(events.front(), StartsWith("APP_START|[RUNWINDOW] USER(ME) PW(***) API[ON]"));

  RunSetup();
  const std::string id = setup.id();
  // Other events may come in between, and the matcher does not look at the order. A TRANSFERROW
  // carries the record and their number, so 1|4 is the first of four.
  EXPECT_THAT(events, IsSupersetOf(std::vector<std::string>{
                          "DISPLAYSETUPNAME|RUNFORM|COPY|" + id,
                          "TRANSFERSTART|COPY|" + id + "|people|copies|I|0",
                          "TRANSFERINIT|COPY|" + id + "|people|copies|I", "TRANSFERROW|1|4",
                          "TRANSFERROW|4|4", "TRANSFEREND|COPY|" + id + "|I|SUCCESSFUL|4|-1"}));

  // Any other answer than 0 keeps the program running, and the host's command to end it is refused
  // in turn. The handler has to go before End, which would otherwise be turned down as well.
  on["APP_END"] = [](Arguments) { return 1; };
  EXPECT_EQ(Send("S" + Do(QV_ENDPROGRAM)), "APIERR|S|40001|Unable to end program.");
  on.erase("APP_END");
  EXPECT_EQ(End().status, 0);
}

TEST_F(Host, ThatAnswersWithATransportsCodeHasNotGone) {
  // The number is one that the transport uses for a failure of its own. Given as an answer, it
  // must not be taken for a lost host, and the run goes through with all four records.
  on["TRANSFERROW"] = [](Arguments) { return 20502; };
  Start();
  RunSetup();
  EXPECT_EQ(Copies(), "1|Ann|\n2|Bob|\n3|Cy|\n4|Dee|\n");
  EXPECT_THAT(events, Contains(HasSubstr("|SUCCESSFUL|4|")));

  // At the end of the program these numbers refuse just as 1 does in the test above, and the
  // program must still be there to say so.
  for (const uint32_t answer : {20502u, 20510u, 20511u}) {
    on["APP_END"] = [answer](Arguments) { return answer; };
    EXPECT_EQ(Send("S" + Do(QV_ENDPROGRAM)), "APIERR|S|40001|Unable to end program.") << answer;
  }
  on.erase("APP_END");
  EXPECT_EQ(End().status, 0);
}

TEST_F(Host, OfAnotherVersionEndsTheProgram) {
  // The greeting is the moment to choose a library. Two wrong paths are refused with different
  // numbers and do no harm to the third, which is then read back with the C that marks a text.
  on["APP_START"] = [&](Arguments) {
    Hold({{"S" + Do(QV_LIBRARY, {home / "none.mdb"}), "APIERR|S|40014|Library path does not"},
          {"S" + Do(QV_LIBRARY, {home / "data.mdb"}), "APIERR|S|40015|Invalid library"},
          {"S" + Do(QV_LIBRARY, {installation.library()}), ""},
          {"R" + Do(QV_LIBRARY), "RESULTS|C" + installation.library()},
          {"S" + Do(QV_EVENTREPLY, {"1.04"}), ""}});
    return 0;
  };
  Start();
  // The program leaves by itself after the reply with version 1.04, so the test waits for the exit
  // and does not ask for one.
  const Finished finished = AwaitExit();
  EXPECT_NE(finished.status, 0);
  EXPECT_THAT(finished.err, HasSubstr("file to version 1.05"));
}

TEST_F(Host, GetsANumberedRefusalForWhatIsOutOfPlace) {
  // Chooses the table and the field, and is put in front of the commands that need both.
  const std::string name = Select("people", "name");
  Start();
  // Here no run is going on. A refusal repeats the letter of the message, in capitals even where
  // it came as "s", and mostly just its number is compared. The last request shows that one
  // message may ask several things: the results come in the order of the commands, N before a
  // number and C before a text.
  Hold({
      {"R", "RESULTS|"},
      {"s|~99~", "APIERR|S|40060|Invalid COMMAND value '99'."},
      {"S" + Do(QV_LIBRARY, {"x"}), "APIERR|S|40013"},
      {"S" + name + Do(QV_FIELDVALUE, {"x"}), "APIERR|S|40027"},
      {"A" + Do(QV_FIELDNUM, {"7"}) + Do(QV_FIELDVALUE, {"x"}), "APIERR|A|40028"},
      {"R" + name + Do(QV_FIELDTYPE), "APIERR|R|40036"},
      {"S" + Do(QV_QUERY, {"Id = 1"}), "APIERR|S|40011"},
      {"S" + Do(QV_CONTROLENABLED), "APIERR|S|40080"},
      {"R" + Do(QV_FILEDIALOG, {"a", "b"}), "APIERR|R|40086"},
      {"R" + Do(QV_MSGBOX, {"Go on?", "36", "Host"}) + Do(QV_INPUTBOX, {"Name?", "", ""}) +
           Do(QV_LISTBOX, {"Which?", "Host", "a,b"}),
       "RESULTS|N7|C|N0"},
  });
  // At the start of a transfer the setup's tables are known, so an alias that none of them has is
  // refused as such.
  During("TRANSFERSTART", {{"S" + Do(QV_TABLEALIAS, {"nobody"}), "APIERR|S|40069"},
                           {"S" + Do(QV_TABLENAME, {"x"}), "APIERR|S|40052"},
                           {"S" + name + Do(QV_TABLENAME), "APIERR|S|40064"},
                           {"R" + name + Do(QV_DATABASENAME), "APIERR|R|40063"},
                           {"S" + Do(QV_ORDERBY, {"Id"}), "APIERR|S|40009"}});
  // During a record the fields are at hand too, and the refusals concern single ones: no field
  // chosen, a field number beyond the count, and a second run inside the first. In the request
  // with two tables, people is chosen after the field of copies, and the value is then refused.
  During("TRANSFERROW",
         {{"S" + Do(QV_RUN, {"COPY"}), "APIERR|S|40077"},
          {"R" + Do(QV_FIELDCALC), "APIERR|R|40065"},
          {"R" + Select("people", "none"), "APIERR|R|40018|Field alias 'NONE' not found."},
          {"R" + Do(QV_TABLEALIAS, {"people"}) + Do(QV_FIELDALIAS), "APIERR|R|40019"},
          {"S" + name + Do(QV_FIELDNUM, {"3"}),
           "APIERR|S|40020|FIELDNUM of 3 is larger than FIELDCOUNT of 2."},
          {"R" + name + Do(QV_SETFIELDNUM, {"-5"}) + Do(QV_FIELDSIZE), "APIERR|R|40040"},
          {"R" + Select("copies", "note") + Do(QV_TABLEALIAS, {"people"}) + Do(QV_FIELDVALUE),
           "APIERR|R|40028"},
          {"S" + Select("copies", "id") + Do(QV_ADDTEXTLINE, {"0", "x"}), "APIERR|S|40075"}});
  RunSetup();
  // None of the refused commands may leave a trace in the run they were sent in.
  EXPECT_EQ(Copies(), "1|Ann|\n2|Bob|\n3|Cy|\n4|Dee|\n");
}

TEST_F(Host, ReadsAndChangesValuesAndSkipsAndCancels) {
  // Eight questions and eight answers, in the same order. Choosing the table and the field adds
  // nothing to the reply.
  During("TRANSFERINIT", {{"R" + Select("people", "name") + Do(QV_FIELDCOUNT) + Do(QV_FIELDNUM) +
                               Do(QV_FIELDTYPE) + Do(QV_FIELDSIZE) + Do(QV_FIELDATTRIBUTES) +
                               Do(QV_FIELDCALC) + Do(QV_FIELDALIASLINK) + Do(QV_TABLENAME),
                           "RESULTS|N 2|N2|N10|N12|N0|N0|CName|CPEOPLE"}});
  on["TRANSFERROW"] = [&](Arguments row) {
    if (row[0] == "1") {
      // The host adds a record to copies and fills it, and changes the source record as well. The
      // two do not mix: copies ends with René, and people with Seen.
      Hold({{"R" + Select("people", "id") + Do(QV_FIELDVALUE), "RESULTS|N1"},
            {"R" + Do(QV_TABLEALIAS, {"copies"}) + Do(QV_ADDNEW), "RESULTS|N-1"},
            {"S" + Select("copies", "name") + Do(QV_FIELDVALUE, {"Ren\xE9"}), ""},
            {"S" + Select("copies", "note") + Do(QV_FIELDVALUE, {"first"}), ""},
            {"S" + Select("people", "name") + Do(QV_FIELDVALUE, {"Seen"}), ""}});
    } else if (row[0] == "3") {
      // Name is linked to note for this record, so the value sent to the linked field lands there,
      // and the name in copies stays empty: "3||moved".
      Hold({{"S" + Select("people", "name") + Do(QV_FIELDALIASLINK, {"note"}) +
                 Do(QV_LINKEDFIELDVALUE, {"moved"}),
             ""}});
    }
    // Answer 2 skips the record and answer 1 cancels the run. Records 2 and 4 are therefore
    // missing from copies, while 1 and 3, written before the cancel, stay.
    return row[0] == "2" ? 2 : row[0] == "4" ? 1 : 0;
  };
  Start();
  RunSetup();
  // The value went out with the byte E9 of Windows-1252 and is read back here as UTF-8.
  EXPECT_EQ(Copies(), "1|René|first\n3||moved\n");
  EXPECT_EQ(Query("select Name from people where Id = 1"), "Seen\n");
  EXPECT_THAT(events, Contains(HasSubstr("|CANCELLED|3|")));
}

// A message is Windows-1252, so a value that it cannot hold arrives changed, and the log says so.
TEST_F(Host, IsSentAValueThatItsMessageCannotHoldAndTheLogSaysWhatArrived) {
  // The second value has no letter that Windows-1252 knows. The third mixes both kinds and has 13
  // characters, one more than the field of copies takes.
  Query(
      "update people set Name = 'Жанна' where Id = 2; update people set Name = 'Zoë Ёлкина Шу' "
      "where Id = 3");
  on["TRANSFERROW"] = [&](Arguments row) {
    if (row[0] == "2") {
      // Each letter that cannot be sent becomes one question mark, so the five of the name arrive
      // as five.
      Hold({{"R" + Select("people", "name") + Do(QV_FIELDVALUE), "RESULTS|C?????"},
            {"R" + Select("people", "id") + Do(QV_FIELDVALUE), "RESULTS|N2"}});
    }
    return 0;
  };
  Start();
  RunSetup();
  // The host never asks for the name of record 3. It gets it with the event about its length, and
  // that is enough for the log line below.
  EXPECT_THAT(events, Contains(StartsWith("INVALIDDATA|String too long. Value will be truncated to "
                                          "12 characters.|PEOPLE|NAME|Zo\xEB ?????? ??|")));
  EXPECT_THAT(Split(Log(), "\r\n"),
              IsSupersetOf({"EXCEPTION,RECORD 2,Character not available in host message,Src "
                            "Field:NAME,Destn Field:,Original Value:Жанна,New Value:?????",
                            "EXCEPTION,RECORD 3,Character not available in host message,Src "
                            "Field:NAME,Destn Field:,Original Value:Zoë Ёлкина Шу,New "
                            "Value:Zoë ?????? ??"}));
  // The question marks are in the message only. The tables keep the real letters, and record 3
  // loses just its 13th character.
  EXPECT_EQ(Copies(), "1|Ann|\n2|Жанна|\n3|Zoë Ёлкина Ш|\n4|Dee|\n");
}

TEST_F(Host, SetsTheQueryOrderAndDeletionOfOneRunOnly) {
  // The first run takes records 3 and 4, in falling order of their names, and deletes them from
  // people once they are copied.
  During("TRANSFERINIT", {{"S" + Do(QV_QUERY, {"[Id] > 2"}) + Do(QV_ORDERBY, {"Name desc"}) +
                               Do(QV_RECORDDELETE, {"-1"}),
                           ""}});
  During("TRANSFERROW", {{"R" + Do(QV_ORDERBY), "RESULTS|CName desc"}});
  Start();
  RunSetup();
  // The exchanges were used up in the first run, so this one has neither query nor order nor
  // deletion. It copies the remaining 1 and 2 and leaves them in people, which gives the order 4,
  // 3, 1, 2.
  RunSetup();
  EXPECT_EQ(Copies(), "4|Dee|\n3|Cy|\n1|Ann|\n2|Bob|\n");
  EXPECT_EQ(Query("select Id from people"), "1\n2\n");
}

TEST_F(Host, CannotSlipAStatementIntoTheQueryOrTheOrder) {
  Start();
  // The texts try a second statement behind a semicolon, a closing parenthesis that leads out of
  // the condition, and a plain union. Setting them is answered without a refusal; it is the run
  // that is cancelled.
  for (const std::string& command :
       {Do(QV_QUERY, {"1 = 1; delete from people"}), Do(QV_ORDERBY, {"Id; drop table people"}),
        Do(QV_QUERY, {"1 = 0) union select 9, 'x' where (1"}),
        Do(QV_QUERY, {"1 = 0 union select 9, 'x'"})}) {
    During("TRANSFERINIT", {{"S" + command, ""}});
    RunSetup();
    EXPECT_THAT(events, Contains(HasSubstr("|CANCELLED|"))) << command;
  }
  // All four people are still there, and the 9 of the unions has not reached copies.
  EXPECT_EQ(Query("select count(*) from people"), "4\n");
  EXPECT_EQ(Copies(), "");
}

TEST_F(Host, RedirectsADestinationToATextFileAndAddsLines) {
  // The setup comes as a transfer into a table. To write a text file it has to be an export that
  // overwrites, so both the relation and the header are changed.
  TestRows(library).tblRelationships.Change(
      {}, [](RelationRow& relation) { relation.update_type = "O"; });
  TestRows(library).tblSetupHeader.Change({}, [](SetupRow& header) { header.transfer_type = "E"; });
  // The destination has to be moved before the run opens it, hence at the start of the transfer
  // and not at a record.
  During("TRANSFERSTART",
         {{"S" + Do(QV_TABLEALIAS, {"copies"}) + Do(QV_DATABASENAME, {home.path()}) +
               Do(QV_TABLENAME, {"out.txt"}) + Do(QV_FILETYPE, {"Text File"}),
           ""}});
  // Sent during the first record, before that record is written, which puts the line at the top of
  // the file.
  During("TRANSFERROW",
         {{"S" + Do(QV_TABLEALIAS, {"copies"}) + Do(QV_ADDTEXTLINE, {"0", "heading"}), ""}});
  Start();
  RunSetup();
  // The empty Note leaves a comma at the end of each record's line.
  EXPECT_EQ(home.Read("out.txt"), "heading\r\n1,Ann,\r\n2,Bob,\r\n3,Cy,\r\n4,Dee,\r\n") << Log();
  // The change is not confined to the run: the table's row in the library now names the file.
  EXPECT_EQ(library.FindTable(copies.table_id)->real_name, "out.txt");
}

TEST_F(Host, EvaluatesAFunctionAndMendsInvalidData) {
  // The function is the host's own, so the program sends an event for each record, with the
  // function's name in capitals, its arguments, and the table, field and value.
  setup.Format(people, "Name", [](FieldRow& field) { field.special_function = "Twice(1,2)"; });
  on["EVALUATEFUNCTION"] = [&](Arguments call) {
    // For record 2 the answer has 19 characters where 12 fit. That sets off the INVALIDDATA event,
    // whose handler sends "short" in its place, so one record passes through both handlers.
    const std::string value = call[0] == "2" ? "far too long a name" : call[5] + call[5];
    Send("S" + Select(call[3], call[4]) + Do(QV_LINKEDFIELDVALUE, {value}));
    return 0;
  };
  // The first argument is the message to the user. The table and the field come after it.
  on["INVALIDDATA"] = [&](Arguments data) {
    Send("S" + Select(data[1], data[2]) + Do(QV_LINKEDFIELDVALUE, {"short"}));
    return 0;
  };
  Start();
  RunSetup();
  EXPECT_EQ(Query("select Name from copies"), "AnnAnn\nshort\nCyCy\nDeeDee\n");
  EXPECT_THAT(events, IsSupersetOf({"EVALUATEFUNCTION|1|TWICE|1,2|PEOPLE|NAME|Ann",
                                    "INVALIDDATA|String too long. Value will be truncated to 12 "
                                    "characters.|PEOPLE|NAME|far too long a name|1|2"}));
}

TEST_F(Host, SuppliesATableAndARefusalIsNoEndOfIt) {
  // This flag makes people a table whose records the host supplies, so its own four rows play no
  // part. It must be in the library before the run reads the setup.
  people.manual_update = true;
  TestRows(library).tblTables.Save(people);
  // Every record is answered well but one, which the host refuses or answers with a fault.
  struct Answer {
    std::string table = "people";
    std::string field = "Name";
  };
  std::string spoilt_record;
  std::optional<Answer> spoilt;  // none: the event is refused
  // Answers one request with a whole record. The Id is a 1 before the record's number, so records
  // 1 to 3 become 11 to 13 and each row of copies shows which request it came from.
  const auto supply = [&](Arguments request, const Answer& answer) {
    Send("A" + Do(QV_TABLEALIAS, {answer.table}) + Do(QV_FIELDNUM, {"1"}) +
         Do(QV_FIELDVALUE, {"1" + request[2]}) + Do(QV_FIELDALIAS, {answer.field}) +
         Do(QV_FIELDVALUE, {request[0]}) + Do(QV_DATAREADY, {"3"}));
  };
  // Even a spoilt record is answered with 0. What cancels the run in that case is the refused
  // command, not the answer to the event; only a record without an answer is refused by the 1.
  on["TRANSFERDATAREQUEST"] = [&](Arguments request) -> uint32_t {
    if (request[2] != spoilt_record) {
      supply(request, {});
    } else if (spoilt) {
      supply(request, *spoilt);
    } else {
      return 1;
    }
    return 0;
  };
  const std::string cancelled = "TRANSFEREND|COPY|" + setup.id() + "|I|CANCELLED|";

  Start();
  RunSetup();
  // No record is spoilt yet, as the empty string fits no record's number.
  EXPECT_EQ(Copies(), "11|T|\n12|T|\n13|T|\n");
  EXPECT_THAT(Log(), HasSubstr("STATUS:Completed,RECORDS TRANSFERRED:3"));

  // Records supplied before the fault stay in copies: 11 when the second is spoilt, none when the
  // first is.
  const struct {
    std::string name;
    std::string record;
    std::optional<Answer> answer;
    std::string copies;
  } cases[] = {
      {"refused event", "2", std::nullopt, "11|T|\n"},
      {"misspelt field", "2", Answer{.field = "Nmae"}, "11|T|\n"},
      {"misspelt field of the first record", "1", Answer{.field = "Nmae"}, ""},
      {"field of another table", "2", Answer{.table = "copies"}, "11|T|\n"},
      {"table of no setup", "2", Answer{.table = "elsewhere"}, "11|T|\n"},
  };
  // Inside the loop copies means the expected rows and hides the fixture's table of the same name.
  for (const auto& [name, record, answer, copies] : cases) {
    SCOPED_TRACE(name);
    // Rows of the run before would otherwise be counted in.
    Query("delete from copies");
    spoilt_record = record;
    spoilt = answer;
    RunSetup();
    EXPECT_EQ(Copies(), copies);
    EXPECT_THAT(events, Contains(StartsWith(cancelled)));
    EXPECT_THAT(Log(), AllOf(HasSubstr("STATUS:Cancelled"), Not(HasSubstr("Completed"))));
  }
  End();

  // Unattended, the refusal is told and the program fails.
  spoilt_record = "2";
  spoilt = Answer{.field = "Nmae"};
  // The same fault as in the second case, but in a run started from the command line, where
  // standard error and the exit status have to carry the news.
  Start("[HIDE][RUN(COPY)][CLOSE]");
  const Finished finished = AwaitExit();
  EXPECT_NE(finished.status, 0);
  EXPECT_THAT(finished.err, HasSubstr("record 2 of people was refused: Field alias 'NMAE' not"));
  EXPECT_THAT(Log(), AllOf(HasSubstr("ENDMESSAGE"), HasSubstr("did not supply record 2 of people."),
                           Not(HasSubstr("Completed"))));

  // Without a host there is nobody to give the records, which is no empty table.
  const Finished alone = installation.Start(
      fmt::format("[HIDE][RUN(COPY)][CLOSE] [LIB({})]", library.gLibraryFile.text()));
  EXPECT_NE(alone.status, 0);
  EXPECT_THAT(alone.err, HasSubstr("The table people is supplied by a host program"));
  EXPECT_THAT(Log(), AllOf(HasSubstr("ENDMESSAGE\t"), HasSubstr("no host program is connected."),
                           Not(HasSubstr("Completed"))));
}

// A host may let a verified run drop the fields that its tables have lost, and the log names each.
TEST_F(Host, LetsARunDropLostFieldsThatNothingStandsOn) {
  setup.ChangeHeader([](SetupRow& header) { header.verify_setup = true; });
  Query("alter table people add column Extra varchar(4)");
  // Extra is in the setup but linked to nothing, while Name has a link to copies. The two log
  // lines differ for that reason.
  SetupFieldAdd(library, people, {"Extra", db::FieldType::kText, 4});
  Query("alter table people drop column Extra; alter table people drop column Name");
  // The permission is given at the start of the transfer, ahead of the verification that makes use
  // of it.
  During("TRANSFERSTART", {{"S" + Do(QV_DYNAMICSETUPSTRUCTCHG, {"1"}), ""}});
  Start();
  RunSetup();
  // The Ids still come across. The names are empty because the field that brought them has gone.
  EXPECT_EQ(Copies(), "1||\n2||\n3||\n4||\n");
  EXPECT_THAT(Log(), AllOf(HasSubstr("Verify,Table:people,Field:[Name],Not found in the table. "
                                     "Removed from the setup: no value passes through it\r\n"),
                           HasSubstr("Verify,Table:people,Field:[Extra],Not found in the table. "
                                     "Removed from the setup\r\n"),
                           HasSubstr("STATUS:Completed")));
  // The fields are gone from the library itself, so a later run will not look for them.
  EXPECT_THAT(library.FieldsOf(people), ElementsAre(testing::Field(&FieldRow::field_name, "[Id]")));
}

// Dropped, the field would take its rule with it, and the run would copy every record.
TEST_F(Host, CannotLetARunDropAFieldThatARuleUses) {
  setup.ChangeHeader([](SetupRow& header) { header.verify_setup = true; });
  // The rule lets one of the four records through. It hangs on Name, the very column that is
  // dropped below.
  const std::string rule = setup.AddCondition(people, "Name", "=", "Ann");
  people.condition_id = rule;
  TestRows(library).tblTables.Save(people);
  Query("alter table people drop column Name");
  During("TRANSFERSTART", {{"S" + Do(QV_DYNAMICSETUPSTRUCTCHG, {"1"}), ""}});
  Start();
  RunSetup();
  // The permission is the same as in the test before, but the rule outweighs it and the run ends
  // with nothing copied.
  EXPECT_EQ(Copies(), "");
  EXPECT_THAT(Log(), AllOf(HasSubstr("Verify,Table:people,Field:[Name],Not found in the table, "
                                     "and kept for a selection rule\r\n"),
                           HasSubstr("Verify Failed")));
  // Both fields and the rule are still in the library, so putting the column back would make the
  // setup whole again.
  EXPECT_EQ(library.FieldsOf(people).size(), 2);
  EXPECT_EQ(library.tblConditions.Where({{&ConditionRow::condition_id, rule}}).size(), 1);
}

TEST_F(Host, ThatHasGoneCancelsTheRunAndDoesNotKeepTheProgram) {
  // The host goes while the program waits for its answer to record 2, so the 0 returned here
  // reaches nobody.
  on["TRANSFERROW"] = [&](Arguments row) {
    if (row[0] == "2") LeaveWithoutAWord();
    return 0;
  };
  Start("[HIDE][RUN(COPY)][CLOSE]");
  EXPECT_NE(AwaitExit().status, 0);
  // Cy is the third record. Whether the second was written is left open, since the host went in
  // the middle of it.
  EXPECT_THAT(Copies(), Not(HasSubstr("Cy")));
  EXPECT_THAT(Log(), HasSubstr("STATUS:Cancelled"));
  EXPECT_THAT(Log(), HasSubstr(",The host program did not answer: "));
}

// Nor can it show the result in place of the program.
TEST_F(Host, ThatHasGoneLeavesTheResultToTheProgram) {
  bool gone = false;
  on["TRANSFERROW"] = [&](Arguments row) {
    gone = row[0] == "2";
    if (gone) LeaveWithoutAWord();
    return 0;
  };
  // Without HIDE and CLOSE the program stays after its run and has a result to show, which would
  // otherwise be left to the host.
  Start("[RUNWINDOW][RUN(COPY)]");
  // The test is the host, so events reach it only while it dispatches them. It does so until it
  // has left; without that, the rest would test nothing.
  ASSERT_TRUE(Eventually([&] { return VNTRDISPATCH(20) >= 0 && gone; }));
  // The qualified name is needed because Contains alone is the matcher here.
  EXPECT_TRUE(Eventually([&] { return qv::Contains(Log(), "STATUS:Cancelled"); }));
  // The host's connection is gone, so the end has to be asked for by another way.
  Dde().Execute("[END]");
  EXPECT_THAT(AwaitExit().err, HasSubstr("Transfer CANCELLED."));
}

TEST_F(Host, IsToldOfAnEventThatWouldNotFitAndMayAnswerErrors) {
  // The function hex writes two digits for each of the 40000 bytes, which makes a name of 80000
  // characters. SQLite does not hold the column to its declared length.
  Query("update people set Name = hex(zeroblob(40000)) where Id = 2");
  // With the answer 1 the host takes the error upon itself, and the program's own ERROR.LOG stays
  // empty.
  on["APP_ERROR"] = [](Arguments) { return 1; };
  Start();
  RunSetup();
  EXPECT_THAT(events, Contains(StartsWith("APP_ERROR|Socket1|The INVALIDDATA event has 80")));
  // The run stops at the record whose event could not be sent, so record 1 is the last one copied.
  EXPECT_EQ(Copies(), "1|Ann|\n");
  EXPECT_EQ(installation.home.Read("ERROR.LOG"), "");
}

TEST_F(Host, ChangesTheControlsOfTheWindowThatWasLoadedLast) {
  // As its form loads, the window's controls can be reached by their captions. The first is found,
  // though written in small letters, and the second is refused because no control is called
  // Nothing.
  During("FORMLOAD", {{"S" + Do(QV_CONTROLVISIBLE, {"&help", "0"}), ""},
                      {"S" + Do(QV_CONTROLENABLED, {"Nothing", "0"}), "APIERR|S|40081"}});
  Start();
  RunSetup();
  EXPECT_THAT(events, Contains("FORMLOAD|Transfer"));
}

TEST_F(Host, ShowsTheFourDialogsAndPassesOnTheirAnswers) {
  Start();
  // The run window is up once it shows the setup's name, so the boxes are asked for after that.
  AwaitEvent("DISPLAYSETUPNAME");
  // A message box reads its style and title even where the message has ended.
  EXPECT_EQ(Send("R" + Do(QV_MSGBOX, {"Go on?", "36", "Asked"}) +
                 Do(QV_INPUTBOX, {"Your name?", "Named", "Ann"}) +
                 Do(QV_LISTBOX, {"Which one?", "Listed", "a, b"}) +
                 Do(QV_FILEDIALOG, {"x.txt", home.path(), "txt", "Opened", "*.txt"}) +
                 Do(QV_MSGBOX, {"Only a text"})),
            "RESULTS|N7|C|N0|C|N1");
  // Nobody is at a program without a display: its boxes go to standard error, and are answered.
  const Finished finished = End();
  // A box is written as its title, a colon and its text. The one that came without a title gets
  // one from the program, so below only what follows it is compared.
  EXPECT_THAT(finished.err, HasSubstr("Asked: Go on?\n"));
  EXPECT_THAT(finished.err, HasSubstr(": Only a text\n"));
  EXPECT_THAT(finished.err, HasSubstr("Named: Your name?\n"));
}

TEST_F(Host, RenamesTheEditorsMenuItemsButNotThoseOfTheTransferWindow) {
  // Menu items are found by caption, with the mark of the access key but whatever the capitals.
  const std::string open = Do(QV_MENUCAPTION, {"&open setup..."});
  // Sent to both windows below. Even the toolbar button 99 must not bring a refusal.
  const std::string titles = Do(QV_TITLECAPTION, {"Hosted"}) +
                             Do(QV_SUBTITLECAPTION, {"by a host"}) + Do(QV_TITLEFONTSIZE, {"20"}) +
                             Do(QV_SUBTITLEFONTSIZE, {"10"}) + Do(QV_TITLEENABLED, {"0"}) +
                             Do(QV_APPLICATIONNAME, {"Host's"}) +
                             Do(QV_TOOLBARBUTTON, {"99", "0"}) + Do(QV_TOOLBARBUTTON, {"1", "0"});
  Start("");  // the editor, whose windows are all loaded before it greets its host
  // The caption is the key: once the item is called &Fetch, the old one finds nothing, and the
  // refusal quotes it in capitals. The third message gives the old caption back and finds it again
  // at once.
  Hold({{"S" + open + Do(QV_MENUTEXT, {"&Fetch"}) + Do(QV_MENUENABLED, {"0"}) +
             Do(QV_MENUVISIBLE, {"0"}) + titles,
         ""},
        {"S" + open, "APIERR|S|40008|Menu caption '&OPEN SETUP...' not found."},
        {"S" + Do(QV_MENUCAPTION, {"&FETCH"}) + Do(QV_MENUTEXT, {"&Open Setup..."}) + open, ""}});
  EXPECT_EQ(End().status, 0);

  Start("[RUNWINDOW]");
  AwaitEvent("DISPLAYSETUPNAME");
  // In the run window a caption that no item has is passed over in silence, where the editor
  // refuses it.
  Hold({{"S" + Do(QV_MENUCAPTION, {"nothing"}) + Do(QV_MENUTEXT, {"x"}) + titles, ""}});
  EXPECT_EQ(End().status, 0);
}

TEST_F(Host, IsAskedBeforeAnotherProgramEndsItThroughDde) {
  Start();
  EXPECT_EQ(Dde().Request("DdeSourceText"), "DDESOURCETEXT");
  // The run goes on from the cancel, and the end waits until it has closed.
  on["TRANSFERROW"] = [&](Arguments row) {
    // The command is recognised within other words and in any capitals. It arrives while the run
    // waits for the answer to record 2.
    if (row[0] == "2") Dde().Execute("please [End]");
    return 0;
  };
  RunSetup();
  // Ending on request is no failure, even though the run was cancelled for it.
  EXPECT_EQ(AwaitExit().status, 0);
  EXPECT_THAT(Copies(), Not(HasSubstr("Cy")));
  // The host hears first of the cancelled transfer and then, as the very last event, of the end.
  EXPECT_THAT(events, Contains(StartsWith("TRANSFEREND|COPY|" + setup.id() + "|I|CANCELLED|")));
  EXPECT_EQ(events.back(), "APP_END");

  // The second time no run is going on, and the host is asked in the same way.
  Start();
  AwaitEvent("DISPLAYSETUPNAME");
  Dde().Execute("[end]");
  EXPECT_EQ(AwaitExit().status, 0);
  EXPECT_EQ(events.back(), "APP_END");
}

TEST(ExampleHost, RunsTheSample) {
  const Installation installation;
  // The program is started first and goes on beside the host, which has to find it. API[ON] opens
  // it to one.
  Child program(installation.CommandFor("[HIDE] API[ON]"));
  const Finished host = test::Run({{TestBinDir() / "example_host", "SAMPLE", "Sample", "Zip"}});
  EXPECT_EQ(host.status, 0) << host.err << program.Err();
  // The output ends with a line feed, so the split leaves an empty piece at the end.
  EXPECT_THAT(Split(host.out, "\n"), ElementsAre("02110", "07102", "04101", "80202", "98101", ""));
  // Nothing here tells the program to end, so it is the host that must have done it.
  EXPECT_EQ(program.Wait().status, 0);
}

TEST(SelfTest, RegistersTheProgramAsItsOwnHost) {
  // No host is played by the test. The program has to answer itself, and the exit status is the
  // whole check.
  const Finished finished = Installation().Start("[HIDE][DESIGNMODE] VBXTEST [RUN(SAMPLE)][CLOSE]");
  EXPECT_EQ(finished.status, 0) << finished.err;
}

}  // namespace
}  // namespace qv::test
